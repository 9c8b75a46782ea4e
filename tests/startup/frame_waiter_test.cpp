// Waiting for two frames, with frames from a test source and from a window.
#include <gtest/gtest.h>

#include <QWindow>

#include "startup/frame_waiter.h"
#include "support/await_task.h"

namespace vellumo {
namespace {

class ManualFrames : public FrameSource {
 public:
  void awaitNextFrame(std::function<void()> frameDone) override {
    ++requests;
    if (!enabled) {
      frameDone();
      return;
    }
    pending.push_back(std::move(frameDone));
  }
  void drawFrame() {
    auto done = std::move(pending);
    pending.clear();
    for (auto& call : done) call();
  }
  bool enabled = true;
  int requests = 0;
  std::vector<std::function<void()>> pending;
};

QCoro::Task<void> markWhenDone(FrameWaiter& waiter, bool& done) {
  co_await waiter.twoFrames();
  done = true;
}

TEST(FrameWaiterTest, CompletesOnlyAfterTheSecondFrame) {
  ManualFrames frames;
  FrameWaiter waiter(frames);
  bool done = false;
  auto waiting = markWhenDone(waiter, done);
  EXPECT_EQ(frames.requests, 1);
  frames.drawFrame();
  EXPECT_FALSE(done);
  EXPECT_EQ(frames.requests, 2);
  frames.drawFrame();
  EXPECT_TRUE(done);
}

TEST(FrameWaiterTest, FramesOffDoNotWait) {
  ManualFrames frames;
  frames.enabled = false;
  FrameWaiter waiter(frames);
  testing::awaitTask(waiter.twoFrames());
  EXPECT_EQ(frames.requests, 2);
}

// No event is handled in between: a wait that asked the hidden window for
// a frame would still be pending.
TEST(FrameWaiterTest, HiddenWindowDrawsNothingAndIsNotWaitedFor) {
  QWindow window;
  ASSERT_FALSE(window.isExposed());
  WindowFrameSource frames(&window);
  FrameWaiter waiter(frames);
  bool done = false;
  auto waiting = markWhenDone(waiter, done);
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace vellumo
