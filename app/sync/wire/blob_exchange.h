// BlobExchange: one streamed HTTP request of a blob transfer. The body to
// send streams from a device; a successful reply's body is handed over
// chunk by chunk to a sink, never held whole: while the sink has no room
// the reply is not read, so the connection's own flow control holds the
// sender back. The reply head has one time limit, and
// every pause of the reply body another (a stalled body fails as
// "timeout"). An error reply's body is kept up to a small cap, for its
// JSON error.
#pragma once

#include <QCoroTask>
#include <QtCore/QIODevice>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;

namespace vellumo {

class TimerSource;

struct BlobOutcome {
  int status = 0;
  // The body of a reply with status 300 and above (capped).
  QByteArray errorBody;
  QList<QNetworkReply::RawHeaderPair> headers;
  // "socket", "tls", "timeout", "client", or "stopped" when the chunk
  // handler refused a chunk.
  std::optional<std::string> failure;
};

// Where a successful reply's body goes.
class BlobSink {
 public:
  virtual ~BlobSink() = default;
  // While false the reply is not read; the sink then calls roomAgain once
  // it has room.
  virtual bool hasRoom() const = 0;
  // Returning false aborts the exchange.
  virtual bool take(QByteArray chunk) = 0;

  // Set by the exchange while it runs.
  std::function<void()> roomAgain;
};

struct BlobExchange {
  static constexpr qint64 kMaxErrorBody = 64 * 1024;
  // The reply's bytes are read in pieces of at most this size.
  static constexpr qint64 kReadBuffer = 1024 * 1024;

  // `onChunk` gets each piece of a 2xx body; returning false aborts. The
  // reply keeps `body` and ends it with itself: it may read it until then.
  static QCoro::Task<BlobOutcome> run(QNetworkAccessManager& http, QNetworkRequest request, QByteArray method,
                                      std::unique_ptr<QIODevice> body, std::chrono::milliseconds headTimeout,
                                      std::chrono::milliseconds readTimeout, TimerSource& timers,
                                      std::function<bool(const QByteArray&)> onChunk);
  // The same with a sink that may hold the reading back. The sink must
  // outlive the exchange.
  static QCoro::Task<BlobOutcome> run(QNetworkAccessManager& http, QNetworkRequest request, QByteArray method,
                                      std::unique_ptr<QIODevice> body, std::chrono::milliseconds headTimeout,
                                      std::chrono::milliseconds readTimeout, TimerSource& timers, BlobSink& sink);
};

}  // namespace vellumo
