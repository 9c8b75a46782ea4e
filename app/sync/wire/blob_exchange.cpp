#include "sync/wire/blob_exchange.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtCore/QPointer>

#include <memory>

#include "account/owned_reply.h"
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

// A sink that always has room.
class CallbackSink final : public BlobSink {
 public:
  explicit CallbackSink(std::function<bool(const QByteArray&)> onChunk) : onChunk_(std::move(onChunk)) {}
  bool hasRoom() const override { return true; }
  bool take(QByteArray chunk) override { return onChunk_(chunk); }

 private:
  std::function<bool(const QByteArray&)> onChunk_;
};

}  // namespace

QCoro::Task<BlobOutcome> BlobExchange::run(QNetworkAccessManager& http, QNetworkRequest request, QByteArray method,
                                           std::unique_ptr<QIODevice> body, std::chrono::milliseconds headTimeout,
                                           std::chrono::milliseconds readTimeout, TimerSource& timers,
                                           std::function<bool(const QByteArray&)> onChunk) {
  CallbackSink sink(std::move(onChunk));
  auto exchanging = run(http, std::move(request), std::move(method), std::move(body), headTimeout, readTimeout, timers, sink);
  co_return co_await std::move(exchanging);
}

QCoro::Task<BlobOutcome> BlobExchange::run(QNetworkAccessManager& http, QNetworkRequest request, QByteArray method,
                                           std::unique_ptr<QIODevice> body, std::chrono::milliseconds headTimeout,
                                           std::chrono::milliseconds readTimeout, TimerSource& timers, BlobSink& sink) {
  // A bearer token must never follow a redirect to another address.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  OwnedReply reply(body ? http.sendCustomRequest(request, method, body.get())
                        : http.sendCustomRequest(request, method));
  QNetworkReply* raw = reply.get();
  if (body) body.release()->setParent(raw);
  raw->setReadBufferSize(kReadBuffer);
  struct Watch {
    bool timedOut = false;
    bool stopped = false;
    int status = 0;
    // The head has come: the read limit has taken over from the head's.
    bool reading = false;
    QByteArray errorBody;
    std::unique_ptr<PendingTimer> timer;
  };
  auto watch = std::make_shared<Watch>();
  auto expire = [watch, guarded = QPointer<QNetworkReply>(raw)] {
    watch->timedOut = true;
    abortOnNextTurn(guarded);
  };
  watch->timer = timers.start(headTimeout, expire);
  // The last drain, once the reply has finished, takes what is left
  // whatever the sink's room: no more than the reply's read buffer. The
  // read limit runs from the last bytes read, but not while the sink holds
  // the reading back: then the slow side is this computer.
  auto drain = [watch, raw, &sink, readTimeout, expire, &timers](bool last) {
    if (watch->stopped || watch->timedOut) return;
    if (watch->status == 0) watch->status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (watch->status == 0) return;
    bool readSome = false;
    bool paused = false;
    while (raw->bytesAvailable() > 0) {
      if (watch->status < 300 && !last && !sink.hasRoom()) {
        paused = true;
        break;
      }
      QByteArray chunk = raw->read(kReadBuffer);
      readSome = true;
      if (watch->status >= 300) {
        if (watch->errorBody.size() < kMaxErrorBody) watch->errorBody += chunk.left(kMaxErrorBody - watch->errorBody.size());
      } else if (!sink.take(std::move(chunk))) {
        watch->stopped = true;
        abortOnNextTurn(raw);
        return;
      }
    }
    if (paused) {
      watch->timer.reset();
    } else if (readSome || !watch->reading) {
      watch->timer = timers.start(readTimeout, expire);
    }
    watch->reading = true;
  };
  const auto drainNow = [drain] { drain(false); };
  QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, drainNow);
  QObject::connect(raw, &QNetworkReply::readyRead, raw, drainNow);
  sink.roomAgain = drainNow;
  // A reply that went with its network manager ends as one cut off.
  auto finishing = finishedOrGone(reply);
  const bool finished = co_await std::move(finishing);
  BlobOutcome outcome;
  if (!finished) {
    sink.roomAgain = nullptr;
    watch->timer.reset();
    outcome.failure = transportKindOf(QNetworkReply::OperationCanceledError);
    co_return outcome;
  }
  drain(true);
  sink.roomAgain = nullptr;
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
