#include "platform/timer_source.h"

#include <QObject>
#include <QTimerEvent>

namespace vellumo {
namespace {

// A reusable timer of any source: each start replaces the pending delay.
class SourceReusableTimer final : public ReusableTimer {
 public:
  SourceReusableTimer(TimerSource& source, std::function<void()> fire) : source_(source), fire_(std::move(fire)) {}
  void start(std::chrono::milliseconds delay) override {
    pending_ = source_.start(delay, [this] {
      auto fire = fire_;  // the call may destroy this timer
      fire();
    });
  }
  void stop() override { pending_.reset(); }
  bool isActive() const override { return pending_ && pending_->isActive(); }

 private:
  TimerSource& source_;
  std::function<void()> fire_;
  std::unique_ptr<PendingTimer> pending_;
};

// One Qt timer of the object's own, registered while armed. Killing it
// unregisters it from the event loop, so a stopped or cancelled delay
// costs no wake-up; the object may be destroyed from inside the callback,
// as nothing of it is touched after the call.
class QtTimerObject : public QObject {
 public:
  explicit QtTimerObject(std::function<void()> fire) : fire_(std::move(fire)) {}
  ~QtTimerObject() override { disarm(); }
  void arm(std::chrono::milliseconds delay) {
    disarm();
    id_ = startTimer(delay, Qt::PreciseTimer);
  }
  void disarm() {
    if (id_ != 0) killTimer(id_);
    id_ = 0;
  }
  bool armed() const { return id_ != 0; }

 protected:
  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() != id_) return;
    disarm();
    auto fire = fire_;
    fire();  // may destroy this object: touch nothing of it afterwards
  }

 private:
  std::function<void()> fire_;
  int id_ = 0;
};

// A delay of zero is a call posted to the event loop, as Qt's own single
// shot of zero is: it runs with the posted events, before the repaint they
// ask for, where a timer would run after it. Destroying the handle drops
// the posted call with the object it was posted to.
class QtPostedCall final : public PendingTimer {
 public:
  explicit QtPostedCall(std::function<void()> fire) {
    QMetaObject::invokeMethod(&context_, [this, fire = std::move(fire)] {
      posted_ = false;
      auto call = fire;
      call();  // may destroy this handle: touch nothing of it afterwards
    }, Qt::QueuedConnection);
  }
  bool isActive() const override { return posted_; }

 private:
  QObject context_;
  bool posted_ = true;
};

class QtPendingTimer final : public PendingTimer {
 public:
  QtPendingTimer(std::chrono::milliseconds delay, std::function<void()> fire) : timer_(std::move(fire)) {
    timer_.arm(delay);
  }
  bool isActive() const override { return timer_.armed(); }

 private:
  QtTimerObject timer_;
};

class QtReusableTimer final : public ReusableTimer {
 public:
  explicit QtReusableTimer(std::function<void()> fire) : timer_(std::move(fire)) {}
  void start(std::chrono::milliseconds delay) override { timer_.arm(delay); }
  void stop() override { timer_.disarm(); }
  bool isActive() const override { return timer_.armed(); }

 private:
  QtTimerObject timer_;
};

}  // namespace

std::unique_ptr<ReusableTimer> TimerSource::reusable(std::function<void()> fire) {
  return std::make_unique<SourceReusableTimer>(*this, std::move(fire));
}

std::unique_ptr<PendingTimer> QtTimerSource::start(std::chrono::milliseconds delay, std::function<void()> fire) {
  if (delay <= std::chrono::milliseconds(0)) return std::make_unique<QtPostedCall>(std::move(fire));
  return std::make_unique<QtPendingTimer>(delay, std::move(fire));
}

std::unique_ptr<ReusableTimer> QtTimerSource::reusable(std::function<void()> fire) {
  return std::make_unique<QtReusableTimer>(std::move(fire));
}

QtTimerSource& QtTimerSource::instance() {
  static QtTimerSource source;
  return source;
}

}  // namespace vellumo
