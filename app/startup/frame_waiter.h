// FrameWaiter: lets the user interface draw two frames, so that what was
// just published (a swap's progress screen) is on screen before blocking
// work starts.
//
// UI thread only.
#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>

class QWindow;

namespace vellumo {

// Where frames come from; tests supply their own and need no window.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Schedules a frame unless one is scheduled already or frames are off,
  // and calls `frameDone` once the next frame has ended (at once when
  // frames are off, so nobody waits for a frame that never comes).
  virtual void awaitNextFrame(std::function<void()> frameDone) = 0;
};

// The frames of a top-level window: an update request, then the end of its
// handling. A window that is not exposed draws nothing and counts as done.
class WindowFrameSource final : public FrameSource {
 public:
  // `window` is watched, not owned; a deleted window counts as not exposed.
  explicit WindowFrameSource(QWindow* window);
  ~WindowFrameSource() override;
  void awaitNextFrame(std::function<void()> frameDone) override;

 private:
  class Watcher;
  std::unique_ptr<Watcher> watcher_;
};

class FrameWaiter {
 public:
  // `frames` must outlive every wait.
  explicit FrameWaiter(FrameSource& frames) : frames_(frames) {}
  FrameWaiter(const FrameWaiter&) = delete;
  FrameWaiter& operator=(const FrameWaiter&) = delete;
  // Completes after two frames, one after the other.
  QCoro::Task<void> twoFrames();

 private:
  FrameSource& frames_;
};

}  // namespace vellumo
