// FeedConnection: the websocket over which the service announces new
// sequence numbers, kept open while the feed is wanted.
//
// It connects with the session's token (15 s to reach the open socket),
// pings every 30 s, hands hello and changed frames to its handlers and
// ignores every other frame. A lost socket or a failed attempt of any kind
// reconnects after 2, 4, 8, 16, 32, then 60 s (a hello starts the series
// again); only a missing or rejected session stops it. Events go to the
// sync log ("feed_hello", "feed_closed", "feed_connect_failed",
// "feed_connect_rejected").
//
// UI thread only. Borrows the api and the timers.
#pragma once

#include <QtCore/QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/task_scope.h"
#include "sync/wire/feed_message.h"

class QWebSocket;

namespace vellumo {

class PendingTimer;
class SyncApi;
class TimerSource;

class FeedConnection final : public QObject {
 public:
  static constexpr std::chrono::milliseconds kPingInterval{30000};
  static constexpr std::chrono::milliseconds kFirstBackoff{2000};
  static constexpr std::chrono::milliseconds kLongestBackoff{60000};
  static constexpr std::chrono::milliseconds kConnectTimeout{15000};

  struct Handlers {
    std::function<void(const FeedMessage&)> onHello;
    std::function<void(const FeedMessage&)> onChanged;
    // True at each hello, false when an open socket goes.
    std::function<void(bool)> onRealtime;
  };

  FeedConnection(SyncApi& api, TimerSource& timers, Handlers handlers);
  ~FeedConnection() override;

  void start();
  void stop();
  // After a wake-up: connects at once instead of waiting out the back-off.
  void reconnectNow();

  bool running() const { return running_; }
  bool connecting() const { return connecting_; }
  bool open() const { return socket_ != nullptr; }
  bool reconnectPending() const;
  // The delay of the last scheduled reconnection; zero after a hello.
  std::chrono::milliseconds backoff() const { return backoff_; }

 private:
  void attempt();
  QCoro::Task<void> fetchTokenAndOpen(std::uint64_t generation);
  void openSocket(const std::string& token, std::uint64_t generation);
  void attemptFailed(const std::string& reason);
  void socketReady();
  void schedulePing();
  void onFrame(const QString& frame);
  void onClosed(const char* why);
  void closeSocket();
  void scheduleReconnect();

  SyncApi& api_;
  TimerSource& timers_;
  Handlers handlers_;
  std::unique_ptr<QWebSocket> pending_;
  std::unique_ptr<PendingTimer> connectDeadline_;
  std::unique_ptr<QWebSocket> socket_;
  std::unique_ptr<PendingTimer> pingTimer_;
  std::unique_ptr<PendingTimer> reconnectTimer_;
  std::chrono::milliseconds backoff_{0};
  bool running_ = false;
  bool connecting_ = false;
  std::uint64_t generation_ = 0;
  TaskScope scope_;
};

}  // namespace vellumo
