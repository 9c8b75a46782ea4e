#include "platform/timer_source.h"

#include <QTimer>

namespace vellumo {
namespace {

// The single shot is bound to a context object of the handle's own, so
// destroying the handle (even from inside `fire`) cancels it safely.
class QtPendingTimer final : public PendingTimer {
 public:
  QtPendingTimer(std::chrono::milliseconds delay, std::function<void()> fire) {
    QTimer::singleShot(delay, Qt::PreciseTimer, &context_, [this, fire = std::move(fire)] {
      fired_ = true;
      fire();  // may destroy this handle: touch nothing of it afterwards
    });
  }
  bool isActive() const override { return !fired_; }

 private:
  QObject context_;
  bool fired_ = false;
};

}  // namespace

std::unique_ptr<PendingTimer> QtTimerSource::start(std::chrono::milliseconds delay, std::function<void()> fire) {
  return std::make_unique<QtPendingTimer>(delay, std::move(fire));
}

QtTimerSource& QtTimerSource::instance() {
  static QtTimerSource source;
  return source;
}

}  // namespace vellumo
