/*
 * Keeps one websocket alive in a cycle: attempt() fetches a token, the new socket waits in
 * pending_ until it is connected and then moves to socket_, and a failure or loss leads to a timer
 * that calls attempt() again. running_, connecting_ and socket_ together keep a second attempt
 * from starting beside the first. stop() raises generation_, by which work begun earlier finds out
 * that it is stale.
 */
#include "sync/wire/feed_connection.h"

#include <QtNetwork/QNetworkRequest>
#include <QtWebSockets/QWebSocket>

#include <algorithm>
#include <string>

#include "account/account_api_client.h"
#include "account/account_errors.h"
#include "platform/timer_source.h"
#include "store/sync/sync_log.h"
#include "sync/wire/sync_api.h"

namespace vellumo {

namespace {

// A socket is let go from inside its own signals, so it is deleted from the
// event loop, never in place.
void discard(std::unique_ptr<QWebSocket>& socket) {
  if (!socket) return;
  QWebSocket* gone = socket.release();
  // Cut off before abort(), which can emit disconnected and would run the handlers again from in
  // here.
  QObject::disconnect(gone, nullptr, nullptr, nullptr);
  gone->abort();
  gone->deleteLater();
}

}  // namespace

FeedConnection::FeedConnection(SyncApi& api, TimerSource& timers, Handlers handlers)
    : api_(api), timers_(timers), handlers_(std::move(handlers)) {}

FeedConnection::~FeedConnection() {
  scope_.end();
  discard(pending_);
  discard(socket_);
}

bool FeedConnection::reconnectPending() const { return reconnectTimer_ && reconnectTimer_->isActive(); }

void FeedConnection::start() {
  if (running_) return;
  running_ = true;
  backoff_ = std::chrono::milliseconds(0);
  attempt();
}

void FeedConnection::stop() {
  running_ = false;
  // A token fetch or handshake still under way carries the old number and gives up when it
  // completes.
  ++generation_;
  reconnectTimer_.reset();
  closeSocket();
}

void FeedConnection::reconnectNow() {
  if (!running_ || socket_ || connecting_) return;
  reconnectTimer_.reset();
  // With a 32 s wait pending, that wait is dropped, and should this attempt fail the next wait is
  // 2 s.
  backoff_ = std::chrono::milliseconds(0);
  attempt();
}

void FeedConnection::attempt() {
  if (!running_ || socket_ || connecting_) return;
  // Stays true through both the token fetch and the handshake, so each way out of them has to
  // clear it.
  connecting_ = true;
  scope_.start(fetchTokenAndOpen(generation_), "sync");
}

QCoro::Task<void> FeedConnection::fetchTokenAndOpen(std::uint64_t generation) {
  std::string token;
  try {
    token = co_await scope_.await([&] { return api_.accessToken(false); });
  } catch (const SyncNetworkException& error) {
    attemptFailed(error.kind());
    co_return;
  } catch (const SyncApiException& error) {
    connecting_ = false;
    SyncLog::log("feed_connect_rejected", {{"status", std::to_string(error.status())}, {"message", error.message()}});
    scheduleReconnect();
    co_return;
  } catch (const SyncSessionLostException&) {
    // Without a session a retry cannot succeed, so no reconnection is scheduled and it takes a new
    // start() to connect again.
    connecting_ = false;
    running_ = false;
    co_return;
  } catch (const NotAuthenticatedException&) {
    connecting_ = false;
    running_ = false;
    co_return;
  } catch (const std::exception&) {
    // Whatever else went wrong, the feed must come back by itself: a failure
    // left standing would keep it off until the next start of the program.
    attemptFailed("client");
    co_return;
  }
  // stop() may have run during the await; the token is then dropped and no socket is made.
  if (generation != generation_ || !running_) {
    connecting_ = false;
    co_return;
  }
  openSocket(token, generation);
}

void FeedConnection::openSocket(const std::string& token, std::uint64_t generation) {
  QUrl address = api_.client().addressOf({"GET", SyncApi::syncPath(SyncApi::kDataSpace, "ws"), std::nullopt, {}, {}, {}});
  address.setScheme(address.scheme() == QStringLiteral("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
  QNetworkRequest request(address);
  request.setRawHeader("Authorization", QByteArray("Bearer ") + QByteArray::fromStdString(token));

  pending_ = std::make_unique<QWebSocket>();
  QWebSocket* socket = pending_.get();
  // Listened to from the start: the service's hello may come in the same
  // read as the handshake's answer.
  connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& frame) {
    // Frames count once socketReady() has moved this socket into socket_; until then the pointers
    // differ and the frame is dropped.
    if (socket_.get() == socket) onFrame(frame);
  });
  connect(socket, &QWebSocket::connected, this, [this, generation] {
    connectDeadline_.reset();
    connecting_ = false;
    if (generation != generation_ || !running_) {
      discard(pending_);
      return;
    }
    socketReady();
  });
  // One failure can emit both error and disconnected: the first call empties pending_ and the
  // second returns at once. The same test silences these connections after success, when the
  // socket has moved to socket_.
  auto failed = [this] {
    if (!pending_) return;
    connectDeadline_.reset();
    discard(pending_);
    attemptFailed("websocket");
  };
  connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, failed);
  connect(socket, &QWebSocket::disconnected, this, failed);
  // The limit starts here, so the time spent on fetching the token is not part of it.
  connectDeadline_ = timers_.start(kConnectTimeout, scope_.bind([this] {
    if (!pending_) return;
    discard(pending_);
    attemptFailed("timeout");
  }));
  socket->open(request);
}

void FeedConnection::attemptFailed(const std::string& reason) {
  connecting_ = false;
  SyncLog::log("feed_connect_failed", {{"reason", reason}});
  scheduleReconnect();
}

void FeedConnection::socketReady() {
  socket_ = std::move(pending_);
  QWebSocket* socket = socket_.get();
  connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this] { onClosed("error"); });
  connect(socket, &QWebSocket::disconnected, this, [this] { onClosed("done"); });
  schedulePing();
}

void FeedConnection::schedulePing() {
  if (!socket_) return;
  // Each ping arms the next until the socket is gone. Arming replaces the handle that holds this
  // closure, so it has to be the closure's last step.
  pingTimer_ = timers_.start(kPingInterval, scope_.bind([this] {
    if (!socket_) return;
    socket_->sendTextMessage(QStringLiteral("ping"));
    schedulePing();
  }));
}

void FeedConnection::onFrame(const QString& frame) {
  const auto message = FeedMessage::parse(frame);
  if (!message) return;
  switch (message->kind) {
    case FeedMessage::Kind::hello:
      // Reset by the hello and not by the bare connection: a service that accepts sockets and
      // drops them before a hello still meets growing waits.
      backoff_ = std::chrono::milliseconds(0);
      if (handlers_.onRealtime) handlers_.onRealtime(true);
      SyncLog::log("feed_hello", {{"seq", std::to_string(message->seq)}});
      if (handlers_.onHello) handlers_.onHello(*message);
      return;
    case FeedMessage::Kind::changed:
      if (handlers_.onChanged) handlers_.onChanged(*message);
      return;
    case FeedMessage::Kind::pong:
      return;
  }
}

void FeedConnection::onClosed(const char* why) {
  // Both error and disconnected may report the same loss; closeSocket() has emptied socket_ by the
  // second, so one loss is logged and rescheduled once.
  if (!socket_) return;
  SyncLog::log("feed_closed", {{"why", why}});
  closeSocket();
  scheduleReconnect();
}

void FeedConnection::closeSocket() {
  pingTimer_.reset();
  // Noted before discard() empties socket_, so that onRealtime(false) is sent for a socket that
  // had opened, but not when stop() finds none.
  const bool wasOpen = socket_ != nullptr;
  discard(socket_);
  if (wasOpen && handlers_.onRealtime) handlers_.onRealtime(false);
}

void FeedConnection::scheduleReconnect() {
  if (!running_ || reconnectPending()) return;
  // The first wait after a reset is 2 s; later ones double, and 32 s becomes 60 s, not 64 s.
  backoff_ = backoff_.count() == 0 ? kFirstBackoff : std::min(backoff_ * 2, kLongestBackoff);
  reconnectTimer_ = timers_.start(backoff_, scope_.bind([this] {
    // Ending the handle ends this closure too: keep only the owner.
    FeedConnection* self = this;
    self->reconnectTimer_.reset();
    self->attempt();
  }));
}

}  // namespace vellumo
