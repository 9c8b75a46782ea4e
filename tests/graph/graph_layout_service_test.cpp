// The layout service: the synchronous path for small graphs, the worker
// with its streamed frames, cancellation and failures.
#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <stdexcept>
#include <thread>

#include "graph/graph_layout_service.h"
#include "support/recording_log_sink.h"
#include "support/settle_events.h"
#include "wait_for.h"

namespace vellumo {
namespace {

using testing::waitFor;

// Node i is joined to node i / 2, so n nodes give n - 1 edges, stored flat as from, to pairs: n =
// 5 gives 0-1, 1-2, 1-3, 2-4. With n of 1 or less there are no edges.
LayoutRequest chainRequest(int n) {
  LayoutRequest request;
  request.count = n;
  for (int i = 1; i < n; ++i) {
    request.edges.push_back(i / 2);
    request.edges.push_back(i);
  }
  return request;
}

// Starts each worker on a thread of its own and joins them all at the end.
class Workers {
 public:
  // Destroying a std::thread that is still joinable ends the program, and the bodies write to
  // `ended` through `this`, so they must be over first.
  ~Workers() { joinAll(); }
  // The returned function keeps `this`, so a Workers has to outlive the service it is given to;
  // the tests declare it first. `started` rises on the calling thread, `ended` only once the body
  // has returned.
  GraphLayoutService::WorkerStart starter() {
    return [this](std::function<void()> body) {
      ++started;
      threads_.emplace_back([this, body = std::move(body)] {
        body();
        ++ended;
      });
    };
  }
  void joinAll() {
    for (std::thread& thread : threads_) thread.join();
    // Clearing lets the destructor call this again after a test already has: joining a thread
    // twice throws.
    threads_.clear();
  }
  std::atomic<int> started{0};
  std::atomic<int> ended{0};

 private:
  std::vector<std::thread> threads_;
};

struct Heard {
  std::vector<LayoutFrame> frames;
  std::exception_ptr error;
  // Only the last frame is looked at, so a done frame followed by another would not count as the
  // end.
  bool over() const { return error || (!frames.empty() && frames.back().done); }
};

// Both callbacks hold `heard` by reference, so it must outlive the subscription; declaring it
// first ensures that.
Subscription listen(LayoutStream& stream, Heard& heard) {
  return stream.listen([&heard](LayoutFrame frame) { heard.frames.push_back(std::move(frame)); },
                       [&heard](std::exception_ptr error) { heard.error = std::move(error); });
}

int iterationsOf(const LayoutRequest& request) {
  ForceLayout layout(request);
  layout.run();
  return layout.iterations();
}

// The error must not be null, since rethrowing a null exception_ptr is undefined.
std::string messageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  }
}

TEST(GraphLayoutServiceTest, UpTo160NodesAreLaidOutAtOnceInOneFrame) {
  Workers workers;
  GraphLayoutService service(workers.starter());
  // 160 is the largest count laid out without a worker; the next test takes 161 to cross that
  // limit.
  const LayoutRequest request = chainRequest(160);
  std::unique_ptr<LayoutStream> stream = service.start(request, true);
  Heard heard;
  Subscription subscription = listen(*stream, heard);
  EXPECT_TRUE(heard.frames.empty()) << "frames arrive through the event loop, not inside listen";
  waitFor([&] { return heard.over(); });
  // Gives a surplus frame the chance to arrive before the frames are counted.
  testing::settleEvents();
  ASSERT_EQ(heard.frames.size(), 1U);
  EXPECT_TRUE(heard.frames[0].done);
  ForceLayout direct(request);
  direct.run();
  EXPECT_EQ(*heard.frames[0].positions, direct.positions());
  EXPECT_EQ(workers.started, 0);
  // One listener per stream.
  Heard second;
  EXPECT_FALSE(listen(*stream, second).active());
}

TEST(GraphLayoutServiceTest, LargerGraphsStreamFromAWorkerAndEndAsTheSynchronousPathWould) {
  const LayoutRequest request = chainRequest(161);
  const int k = iterationsOf(request);
  // More than 6 iterations guarantee a batch frame between the seeded and the final one, which
  // frames[1] below relies on.
  ASSERT_GT(k, 6);
  for (const bool streamed : {true, false}) {
    Workers workers;
    GraphLayoutService service(workers.starter());
    std::unique_ptr<LayoutStream> stream = service.start(request, streamed);
    Heard heard;
    Subscription subscription = listen(*stream, heard);
    waitFor([&] { return heard.over(); });
    // Once the worker has ended it can send nothing more, so the frame count after settling is
    // final.
    workers.joinAll();
    testing::settleEvents();
    EXPECT_EQ(workers.started, 1);
    ASSERT_FALSE(heard.error);
    // One layout follows the stream: untouched it matches the seeded frame, after run(6) the first
    // batch, and the last run() carries on from there to the end. For k = 13 the frames are the
    // start, 6, 12 and 13, which is (13 + 5) / 6 + 1 = 4.
    ForceLayout direct(request);
    if (streamed) {
      // The seeded start, one frame per full batch of 6 before the stop,
      // the final frame.
      ASSERT_EQ(static_cast<int>(heard.frames.size()), (k + 5) / 6 + 1) << k;
      EXPECT_EQ(*heard.frames.front().positions, direct.positions());
      direct.run(6);
      EXPECT_EQ(*heard.frames[1].positions, direct.positions());
      for (std::size_t i = 0; i + 1 < heard.frames.size(); ++i) EXPECT_FALSE(heard.frames[i].done);
    } else {
      ASSERT_EQ(heard.frames.size(), 1U);
    }
    direct.run();
    EXPECT_TRUE(heard.frames.back().done);
    EXPECT_EQ(*heard.frames.back().positions, direct.positions());
  }
}

TEST(GraphLayoutServiceTest, TheWorkerStopsAtTheNextIterationOnceCancelled) {
  const LayoutRequest request = chainRequest(400);
  int sent = 0;
  int checks = 0;
  // Called directly on the test's thread, so plain ints serve as counters. Eight checks pass, too
  // few for a second batch of 6 to fill up.
  GraphLayoutService::runWorker(
      request, true, [&] { return ++checks > 8; }, [&](const LayoutFrame& frame) {
        ++sent;
        EXPECT_FALSE(frame.done);
      });
  // The seeded frame and the first batch; the ninth check stops it.
  EXPECT_EQ(sent, 2);
  EXPECT_EQ(checks, 9);
}

TEST(GraphLayoutServiceTest, EndingTheSubscriptionStopsTheWorkerAndSilencesTheStream) {
  Workers workers;
  GraphLayoutService service(workers.starter());
  // The graph must be large enough for the layout to be still running when the subscription ends.
  std::unique_ptr<LayoutStream> stream = service.start(chainRequest(2000), true);
  Heard heard;
  Subscription subscription = listen(*stream, heard);
  waitFor([&] { return !heard.frames.empty(); });
  subscription.reset();
  const std::size_t seen = heard.frames.size();
  // `ended` is awaited first so that whatever the worker sent late is already on its way when the
  // events settle.
  waitFor([&] { return workers.ended == 1; });
  testing::settleEvents(20);
  EXPECT_EQ(heard.frames.size(), seen);
  EXPECT_FALSE(heard.error);
  for (const LayoutFrame& frame : heard.frames) EXPECT_FALSE(frame.done);
}

TEST(GraphLayoutServiceTest, AFailingWorkerEndsTheStreamWithItsOwnErrorAndIsLogged) {
  testing::LogCapture log;
  Workers workers;
  GraphLayoutService service(workers.starter());
  LayoutRequest broken = chainRequest(200);
  // Node 500 does not exist among 200, so the edge 0-500 makes the worker fail; the count is above
  // 160 so that a worker is used at all.
  broken.edges.push_back(0);
  broken.edges.push_back(500);
  std::unique_ptr<LayoutStream> stream = service.start(broken, true);
  Heard heard;
  Subscription subscription = listen(*stream, heard);
  waitFor([&] { return heard.over(); });
  EXPECT_TRUE(heard.frames.empty());
  EXPECT_EQ(messageOf(heard.error), "graph layout isolate");
  const std::vector<std::string> entries = log.entries();
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const std::string& e) { return e.starts_with("map/"); }),
            1);
}

TEST(GraphLayoutServiceTest, AWorkerThatCannotStartEndsTheStreamWithThatError) {
  testing::LogCapture log;
  // The starter throws on the thread that calls it, yet the error has to come through the stream:
  // escaping from start or listen, it would fail the test.
  GraphLayoutService service([](std::function<void()>) { throw std::runtime_error("no thread left"); });
  std::unique_ptr<LayoutStream> stream = service.start(chainRequest(200), true);
  Heard heard;
  Subscription subscription = listen(*stream, heard);
  waitFor([&] { return heard.over(); });
  EXPECT_EQ(messageOf(heard.error), "no thread left");
  EXPECT_TRUE(heard.frames.empty());
  const std::vector<std::string> entries = log.entries();
  // Asserted rather than expected because the next line reads the first entry.
  ASSERT_EQ(entries.size(), 1U);
  EXPECT_TRUE(entries[0].starts_with("map/"));
}

}  // namespace
}  // namespace vellumo
