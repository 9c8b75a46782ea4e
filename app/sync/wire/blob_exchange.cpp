#include "sync/wire/blob_exchange.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QCoroSignal>

#include <memory>

#include "platform/timer_source.h"

namespace vellumo {

namespace {

std::string transportKindOf(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
      return "tls";
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
      return "client";
    default:
      return "socket";
  }
}

struct LaterDeleteReply {
  void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

void abortOnNextTurn(QNetworkReply* reply) {
  QMetaObject::invokeMethod(reply, [reply] { reply->abort(); }, Qt::QueuedConnection);
}

}  // namespace

QCoro::Task<BlobOutcome> BlobExchange::run(QNetworkAccessManager& http, QNetworkRequest request, QByteArray method,
                                           std::unique_ptr<QIODevice> body, std::chrono::milliseconds headTimeout,
                                           std::chrono::milliseconds readTimeout, TimerSource& timers,
                                           std::function<bool(const QByteArray&)> onChunk) {
  // A bearer token must never follow a redirect to another address.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  std::unique_ptr<QNetworkReply, LaterDeleteReply> reply(body ? http.sendCustomRequest(request, method, body.get())
                                                         : http.sendCustomRequest(request, method));
  QNetworkReply* raw = reply.get();
  if (body) body.release()->setParent(raw);
  raw->setReadBufferSize(kReadBuffer);
  struct Watch {
    bool timedOut = false;
    bool stopped = false;
    int status = 0;
    QByteArray errorBody;
    std::unique_ptr<PendingTimer> timer;
  };
  auto watch = std::make_shared<Watch>();
  auto expire = [watch, raw] {
    watch->timedOut = true;
    abortOnNextTurn(raw);
  };
  watch->timer = timers.start(headTimeout, expire);
  auto drain = [watch, raw, onChunk, readTimeout, expire, &timers] {
    if (watch->stopped || watch->timedOut) return;
    if (watch->status == 0) watch->status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (watch->status == 0) return;
    watch->timer = timers.start(readTimeout, expire);
    while (raw->bytesAvailable() > 0) {
      const QByteArray chunk = raw->read(kReadBuffer);
      if (watch->status >= 300) {
        if (watch->errorBody.size() < kMaxErrorBody) watch->errorBody += chunk.left(kMaxErrorBody - watch->errorBody.size());
      } else if (!onChunk(chunk)) {
        watch->stopped = true;
        abortOnNextTurn(raw);
        return;
      }
    }
  };
  QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, drain);
  QObject::connect(raw, &QNetworkReply::readyRead, raw, drain);
  if (!raw->isFinished()) {
    auto finishing = qCoro(raw, &QNetworkReply::finished);
    co_await std::move(finishing);
  }
  BlobOutcome outcome;
  drain();
  // The handlers borrow the caller's frame, which ends with this exchange;
  // the reply lives on until its deferred delete. The last drain may have
  // started a read limit: it must not outlive the reply.
  QObject::disconnect(raw, nullptr, nullptr, nullptr);
  watch->timer.reset();
  if (watch->timedOut) {
    outcome.failure = "timeout";
    co_return outcome;
  }
  if (watch->stopped) {
    outcome.failure = "stopped";
    co_return outcome;
  }
  outcome.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // A body cut short by a dropped connection is no reply, whatever its head said.
  if (outcome.status <= 0 || (raw->error() != QNetworkReply::NoError && outcome.status < 300)) {
    outcome.failure = transportKindOf(raw->error());
    co_return outcome;
  }
  outcome.errorBody = watch->errorBody;
  for (const auto& [name, value] : raw->rawHeaderPairs()) outcome.headers.append({name.toLower(), value});
  co_return outcome;
}

}  // namespace vellumo
