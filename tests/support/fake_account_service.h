// FakeAccountService: the account service and Google's OAuth endpoints on
// a real HTTP server bound to 127.0.0.1, started by a test.
//
// It keeps users, the sessions it issued (access and refresh tokens, with
// rotation on refresh) and each user's devices, and answers the account
// routes as the service does. A test can script the next answers of a
// route (status, body, headers, delay), which come before the built-in
// behaviour, and reads every request received (the OAuth routes included)
// from `requests`.
//
// The OAuth part: GET /oauth/authorize answers with a redirect to the
// redirect_uri carrying a code and the state, for the user named by
// `signInAs`; POST /oauth/token checks the PKCE verifier, the client and
// the redirect and answers an ID token that POST /v1/auth/google accepts.
//
// With `tls` set it serves https with that certificate (the photo tests).
#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/scripted_http_server.h"

namespace vellumo::testing {

class FakeAccountService final : public ScriptedHttpServer {
 public:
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

  // "http://127.0.0.1:<port>" (or https).
  QString baseUrl() const;
  QUrl authorizeUrl() const { return QUrl(baseUrl() + "/oauth/authorize"); }
  QUrl tokenUrl() const { return QUrl(baseUrl() + "/oauth/token"); }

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

  // Answers a request another server received for one of this service's
  // routes (scripted answers first), keeping it in `requests`.
  Answer serve(const Request& request) {
    requests.push_back(request);
    return answer(request);
  }

  // The last pair issued, by sign-in or refresh.
  std::string lastAccessToken;
  std::string lastRefreshToken;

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

  Answer builtIn(const Request& request) override;
  Answer authorize(const Request& request);
  Answer exchangeCode(const Request& request);
  Answer signIn(const Request& request);
  Answer refresh(const Request& request);
  // The session of the bearer token, or the 401 to answer.
  std::variant<Session*, Answer> authorized(const Request& request);
  nlohmann::json issuePair(const std::string& userId, const std::string& deviceId);
  nlohmann::json userJson(const User& user) const;

  bool tls_ = false;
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
