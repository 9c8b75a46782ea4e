/*
 * Sends one request and folds the ways it can end into an HttpOutcome. run() starts the request
 * and waits, while the timer and signal handlers note what happens in a shared Watch and, on
 * expiry or an oversized body, ask for an abort on a later turn. That abort finishes the reply and
 * so wakes the coroutine, which reads the flags in a fixed order to choose the outcome.
 */
#include "account/http_exchange.h"

#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>

#include <memory>

#include "account/owned_reply.h"
#include "platform/timer_source.h"

namespace vellumo {

namespace {

std::string transportKind(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::TimeoutError:
      return "socket";
    case QNetworkReply::SslHandshakeFailedError:
      return "tls";
    default:
      return "client";
  }
}

}  // namespace

// The name must be given in lower case, as run() stores them that way. The first of repeated
// headers wins, and a missing one gives an empty value.
QByteArray HttpOutcome::header(const QByteArray& lowerName) const {
  for (const auto& [name, value] : headers) {
    if (name == lowerName) return value;
  }
  return {};
}

QCoro::Task<HttpOutcome> HttpExchange::run(QNetworkAccessManager& http, QNetworkRequest request, QByteArray method,
                                           std::optional<QByteArray> body, std::chrono::milliseconds timeout,
                                           qint64 maxBodyBytes, TimerSource& timers) {
  // A bearer token must never follow a redirect to another address.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  OwnedReply reply(body ? http.sendCustomRequest(request, method, *body) : http.sendCustomRequest(request, method));
  struct Watch {
    bool timedOut = false;
    bool tooLarge = false;
    bool headSeen = false;
    QByteArray received;
    std::unique_ptr<PendingTimer> timer;
  };
  auto watch = std::make_shared<Watch>();
  QNetworkReply* raw = reply.get();
  auto expire = [watch, guarded = QPointer<QNetworkReply>(raw)] {
    watch->timedOut = true;
    abortOnNextTurn(guarded);
  };
  watch->timer = timers.start(timeout, expire);
  QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [watch, &timers, timeout, expire] {
    // Only the first head restarts the clock: with a timeout of 60 s, head and body get up to 60 s
    // each, and arriving chunks do not extend that.
    if (watch->headSeen) return;
    watch->headSeen = true;
    watch->timer = timers.start(timeout, expire);
  });
  QObject::connect(raw, &QNetworkReply::readyRead, raw, [watch, raw, maxBodyBytes] {
    if (watch->tooLarge) return;
    watch->received += raw->readAll();
    // Counted as it arrives: a hostile body never fills memory past the cap.
    if (watch->received.size() > maxBodyBytes) {
      watch->tooLarge = true;
      watch->received.clear();
      abortOnNextTurn(raw);
    }
  });
  // A reply that went with its network manager ends as one cut off.
  auto finishing = finishedOrGone(reply);
  const bool finished = co_await std::move(finishing);
  watch->timer.reset();

  HttpOutcome outcome;
  // The reply is already deleted here, so raw must not be touched; the failure reads "client".
  if (!finished) {
    outcome.failure = transportKind(QNetworkReply::OperationCanceledError);
    co_return outcome;
  }
  // The flags come before the status, because an aborted reply may already carry a 200 with only
  // part of its body.
  if (watch->timedOut) {
    outcome.failure = "timeout";
    co_return outcome;
  }
  if (watch->tooLarge) {
    outcome.failure = "too_large";
    co_return outcome;
  }
  outcome.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // A missing status attribute reads as 0, meaning no HTTP answer; a 404 or an unfollowed 302 has
  // a status and counts as an answer.
  if (outcome.status <= 0) {
    outcome.failure = transportKind(raw->error());
    co_return outcome;
  }
  // Bytes may be left that no readyRead handler took, so the cap is checked once more; a body of
  // exactly maxBodyBytes passes.
  watch->received += raw->readAll();
  if (watch->received.size() > maxBodyBytes) {
    outcome.failure = "too_large";
    co_return outcome;
  }
  outcome.body = std::move(watch->received);
  for (const auto& [name, value] : raw->rawHeaderPairs()) outcome.headers.append({name.toLower(), value});
  co_return outcome;
}

}  // namespace vellumo
