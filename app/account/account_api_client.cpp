/*
 * Sends one JSON request to the account service and sorts the outcome into a JSON object or an
 * exception. send() builds the address, refuses an unsuitable one before anything leaves, sets the
 * headers, and leaves the transfer with its time and size limits to HttpExchange. The outcome is
 * checked in a fixed order: a transport failure first, then an error status, then anything else
 * outside 2xx.
 */
#include "account/account_api_client.h"

#include <QtCore/QUrlQuery>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>

#include "account/account_errors.h"
#include "account/http_exchange.h"
#include "account/service_reply.h"

namespace vellumo {

namespace {

constexpr int kFirstErrorStatus = 400;

bool isSuccess(int status) { return status >= 200 && status < 300; }

}  // namespace

AccountApiClient::AccountApiClient(QString baseUrl, TimerSource& timers, QNetworkAccessManager* http)
    : base_(std::move(baseUrl)), timers_(timers) {
  if (base_.endsWith('/')) base_.chop(1);
  if (http == nullptr) {
    ownHttp_ = std::make_unique<QNetworkAccessManager>();
    http = ownHttp_.get();
  }
  http_ = http;
}

// Defined here because the unique_ptr's deleter needs the complete QNetworkAccessManager, which
// the header only declares.
AccountApiClient::~AccountApiClient() = default;

QUrl AccountApiClient::addressOf(const ApiRequest& request) const {
  QUrl url(base_ + QString::fromStdString(request.path));
  if (!request.query.empty()) {
    QUrlQuery query(url);
    for (const auto& [key, value] : request.query) {
      query.addQueryItem(QString::fromStdString(key), QString::fromStdString(value));
    }
    url.setQuery(query);
  }
  return url;
}

bool AccountApiClient::isSafeAddress(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == "https") return true;
  // Plain http only reaches a test server on this computer: anywhere else
  // the bearer token would travel in the clear.
  if (url.scheme() != "http") return false;
  if (url.host() == "localhost") return true;
  const QHostAddress host(url.host());
  return !host.isNull() && host.isLoopback();
}

QCoro::Task<nlohmann::json> AccountApiClient::send(ApiRequest request) {
  const QUrl url = addressOf(request);
  if (!isSafeAddress(url)) throw SyncNetworkException("client");
  QNetworkRequest http(url);
  http.setRawHeader("Accept", "application/json");
  if (request.token) http.setRawHeader("Authorization", QByteArray("Bearer ") + QByteArray::fromStdString(*request.token));
  std::optional<QByteArray> body;
  if (request.body) {
    http.setRawHeader("Content-Type", "application/json; charset=utf-8");
    body = QByteArray::fromStdString(request.body->dump());
  }
  auto exchange = HttpExchange::run(*http_, http, request.method, body, request.timeout.value_or(defaultTimeout_),
                                    kMaxReplyBytes, timers_);
  const HttpOutcome outcome = co_await std::move(exchange);
  if (outcome.failure) throw SyncNetworkException(*outcome.failure == "too_large" ? "bad_response" : *outcome.failure);
  // For example, 404 is decoded into an exception here, 302 fails the next check, and 204 goes on
  // to the parser.
  if (outcome.status >= kFirstErrorStatus) throw ServiceReply::errorOf(outcome.status, outcome.body, outcome.headers);
  // A redirect or another status below 400 is no answer of the service.
  if (!isSuccess(outcome.status)) throw SyncNetworkException("bad_response");
  co_return ServiceReply::objectOf(outcome.body);
}

}  // namespace vellumo
