#include "startup/frame_waiter.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <coroutine>
#include <vector>

namespace vellumo {

// Sees the window's update requests; once one has been handled (the frame is
// drawn) the waiters of that frame are told on the next turn of the loop.
class WindowFrameSource::Watcher : public QObject {
 public:
  explicit Watcher(QWindow* window) : window_(window) {
    if (window) window->installEventFilter(this);
  }
  void add(std::function<void()> frameDone) {
    if (!window_ || !window_->isExposed()) {
      frameDone();
      return;
    }
    waiting_.push_back(std::move(frameDone));
    window_->requestUpdate();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::UpdateRequest && !waiting_.empty()) {
      auto done = std::move(waiting_);
      waiting_.clear();
      // Queued behind the window's own handling of this request.
      QTimer::singleShot(0, this, [done = std::move(done)] {
        for (const auto& call : done) call();
      });
    }
    return false;
  }

 private:
  QPointer<QWindow> window_;
  std::vector<std::function<void()>> waiting_;
};

WindowFrameSource::WindowFrameSource(QWindow* window) : watcher_(std::make_unique<Watcher>(window)) {}
WindowFrameSource::~WindowFrameSource() = default;

void WindowFrameSource::awaitNextFrame(std::function<void()> frameDone) { watcher_->add(std::move(frameDone)); }

namespace {

// Suspends until the frame source reports the end of the next frame; a
// source that reports at once (frames off) does not suspend at all.
class NextFrame {
 public:
  explicit NextFrame(FrameSource& frames) : frames_(frames) {}
  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> handle) {
    auto state = state_;
    state->handle = handle;
    frames_.awaitNextFrame([state] {
      if (state->suspended) {
        state->handle.resume();
      } else {
        state->doneEarly = true;
      }
    });
    if (state->doneEarly) return false;
    state->suspended = true;
    return true;
  }
  void await_resume() const noexcept {}

 private:
  struct State {
    std::coroutine_handle<> handle;
    bool suspended = false;
    bool doneEarly = false;
  };
  FrameSource& frames_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

QCoro::Task<void> FrameWaiter::twoFrames() {
  for (int frame = 0; frame < 2; ++frame) {
    NextFrame next(frames_);
    co_await next;
  }
}

}  // namespace vellumo
