// AccountApiClient: the one way account and sync requests reach the
// account service.
//
// Every request carries "Accept: application/json", a bearer token when
// given, and a UTF-8 JSON body with its content type when given. The reply
// head and the body each have their own time limit. A 2xx reply gives its
// JSON object (an empty body gives {}); a status of 400 or above fails with
// SyncApiException decoded from the body; no answer fails with
// SyncNetworkException ("socket", "tls", "timeout", "client",
// "bad_response"). Redirects are never followed, so a bearer token goes
// nowhere but the configured service, and a base that is not https is
// refused unless it names this computer (a test server). No request is
// retried here.
//
// UI thread only. Borrows `timers`, which must outlive the client.
#pragma once

#include <QCoroTask>
#include <QtCore/QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

class QNetworkAccessManager;

namespace vellumo {

class TimerSource;

struct ApiRequest {
  QByteArray method = "GET";
  // Starts with "/".
  std::string path;
  std::optional<std::string> token;
  std::vector<std::pair<std::string, std::string>> query;
  std::optional<nlohmann::json> body;
  // The client's default when none.
  std::optional<std::chrono::milliseconds> timeout;
};

class AccountApiClient {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{30000};
  // Account replies are small; a body past this is no reply of the service.
  static constexpr qint64 kMaxReplyBytes = 8 * 1024 * 1024;

  // `baseUrl` is the service's origin; one final "/" is dropped. Uses its
  // own network access manager unless given one (borrowed).
  AccountApiClient(QString baseUrl, TimerSource& timers, QNetworkAccessManager* http = nullptr);
  AccountApiClient(const AccountApiClient&) = delete;
  AccountApiClient& operator=(const AccountApiClient&) = delete;
  ~AccountApiClient();

  QCoro::Task<nlohmann::json> send(ApiRequest request);

  // The address of a request: base, path and query.
  QUrl addressOf(const ApiRequest& request) const;
  // https, or http to this computer only.
  static bool isSafeAddress(const QUrl& url);
  void setDefaultTimeout(std::chrono::milliseconds timeout) { defaultTimeout_ = timeout; }

 private:
  QString base_;
  TimerSource& timers_;
  std::unique_ptr<QNetworkAccessManager> ownHttp_;
  QNetworkAccessManager* http_;
  std::chrono::milliseconds defaultTimeout_ = kDefaultTimeout;
};

}  // namespace vellumo
