// FakeAccountService: the account service and Google's OAuth endpoints on
// a real HTTP server bound to 127.0.0.1, started by a test.
//
// It keeps users, the sessions it issued (access and refresh tokens, with
// rotation on refresh) and each user's devices, and answers the account
// routes as the service does. A test can script the next answers of a
// route (status, body, headers, delay), which come before the built-in
// behaviour, and reads every request received from `requests`.
//
// The OAuth part: GET /oauth/authorize answers with a redirect to the
// redirect_uri carrying a code and the state, for the user named by
// `signInAs`; POST /oauth/token checks the PKCE verifier, the client and
// the redirect and answers an ID token that POST /v1/auth/google accepts.
//
// With `tls` set it serves https with that certificate (the photo tests).
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrlQuery>
#include <QtHttpServer/QAbstractHttpServer>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace vellumo::testing {

class FakeAccountService final : public QAbstractHttpServer {
 public:
  struct Request {
    QString method;
    QString path;
    QUrlQuery query;
    // Names lower-cased.
    std::map<QByteArray, QByteArray> headers;
    QByteArray body;

    QByteArray header(const QByteArray& lowerName) const;
    nlohmann::json json() const;
    QUrlQuery form() const { return QUrlQuery(QString::fromUtf8(body)); }
  };
  struct Answer {
    int status = 200;
    QByteArray body;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds delay{0};

    static Answer json(int status, const nlohmann::json& body);
    // {"error": error, "message": message} with that status.
    static Answer error(int status, const std::string& error, const std::string& message);
  };
  struct User {
    std::string id;
    std::optional<std::string> displayName;
    std::optional<std::string> email;
    std::optional<std::string> picture;
  };
  struct Tls {
    QSslCertificate certificate;
    QSslKey key;
  };

  // The OAuth client the fake Google accepts.
  static constexpr const char* kClientId = "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com";
  static constexpr const char* kClientSecret = "fake-client-secret";

  explicit FakeAccountService(std::optional<Tls> tls = std::nullopt);

  quint16 port() const { return port_; }
  // "http://127.0.0.1:<port>" (or https).
  QString baseUrl() const;
  QUrl authorizeUrl() const { return QUrl(baseUrl() + "/oauth/authorize"); }
  QUrl tokenUrl() const { return QUrl(baseUrl() + "/oauth/token"); }

  // Queues answers for "METHOD /path", each used once, in order.
  void script(const QString& method, const QString& path, Answer answer);

  void addUser(User user);
  // The user whom the fake Google signs in next.
  void signInAs(const std::string& userId) { signInAs_ = userId; }
  // The ID token the fake Google issues for a user.
  std::string idTokenFor(const std::string& userId) const;
  // A device of a user's account that did not sign in here.
  void addDevice(const std::string& userId, nlohmann::json device);
  const std::vector<nlohmann::json>& devicesOf(const std::string& userId) { return devices_[userId]; }

  // expires_in of every pair issued from now on.
  int expiresIn = 3600;
  // Whether a refresh issues a new refresh token.
  bool rotateRefresh = true;
  // Access tokens answered 401 "token_expired" from now on.
  void expireAccessToken(const std::string& token) { expired_.push_back(token); }
  // Every token of the user answered 401 "invalid_token" from now on.
  void revokeSessionsOf(const std::string& userId);

  // The requests received, in order; the OAuth routes included.
  std::vector<Request> requests;
  std::vector<Request> requestsTo(const QString& method, const QString& path) const;
  // The last pair issued, by sign-in or refresh.
  std::string lastAccessToken;
  std::string lastRefreshToken;

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  struct Session {
    std::string userId;
    std::string deviceId;
    bool valid = true;
  };
  struct Code {
    std::string userId;
    QString challenge;
    QString redirectUri;
  };

  Answer answer(const Request& request);
  Answer builtIn(const Request& request);
  Answer authorize(const Request& request);
  Answer exchangeCode(const Request& request);
  Answer signIn(const Request& request);
  Answer refresh(const Request& request);
  // The session of the bearer token, or the 401 to answer.
  std::variant<Session*, Answer> authorized(const Request& request);
  nlohmann::json issuePair(const std::string& userId, const std::string& deviceId);
  nlohmann::json userJson(const User& user) const;

  bool tls_ = false;
  quint16 port_ = 0;
  std::map<QString, std::deque<Answer>> scripted_;
  std::map<std::string, User> users_;
  std::map<std::string, std::vector<nlohmann::json>> devices_;
  std::map<std::string, Session> accessTokens_;
  std::map<std::string, Session> refreshTokens_;
  std::map<std::string, Code> codes_;
  std::vector<std::string> expired_;
  std::string signInAs_;
  int issued_ = 0;
};

}  // namespace vellumo::testing
