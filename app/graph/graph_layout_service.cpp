#include "graph/graph_layout_service.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

#include "log/diagnostic_log.h"
#include "log/stack_trace.h"
#include "platform/cross_thread_call.h"
#include "platform/hand_over_target.h"

namespace vellumo {

namespace {

LayoutFrame frameOf(const ForceLayout& layout, bool done) {
  return {std::make_shared<const std::vector<float>>(layout.positions()), done};
}

// What the worker and the listening side share: the way home while the
// listener is there, and the stop flag. The worker posts only under the
// lock, so once the home side has cleared `target` nothing more arrives.
struct LayoutLink {
  std::mutex mutex;
  HandOverTarget* target = nullptr;
  std::atomic<bool> stopped{false};

  // Any thread: runs `work` on the home thread unless the link was closed.
  void post(std::function<void()> work) {
    std::lock_guard lock(mutex);
    if (target != nullptr) target->post(std::move(work));
  }
  // Home thread.
  void close() {
    stopped = true;
    HandOverTarget* gone = nullptr;
    {
      std::lock_guard lock(mutex);
      gone = std::exchange(target, nullptr);
    }
    // Work it still holds is dropped unrun.
    if (gone != nullptr) gone->deleteLater();
  }
};

class LayoutStreamImpl final : public LayoutStream {
 public:
  LayoutStreamImpl(LayoutRequest request, bool stream, GraphLayoutService::WorkerStart startWorker)
      : request_(std::move(request)), stream_(stream), startWorker_(std::move(startWorker)) {
    if (request_.count <= GraphLayoutService::kSynchronousLimit) {
      // Small enough for the calling thread: no worker start-up.
      ForceLayout layout(request_);
      layout.run();
      ready_ = frameOf(layout, true);
    }
  }
  Subscription listen(OnFrame onFrame, OnError onError) override {
    if (listened_) return {};
    listened_ = true;
    auto link = link_;
    link->target = new HandOverTarget();
    // The listener side's state lives in the posted work, never in this
    // object, which the caller may drop while frames are on their way.
    auto listener = std::make_shared<Listener>(Listener{std::move(onFrame), std::move(onError), link});
    Subscription subscription([link] { link->close(); });
    if (ready_) {
      link->post([listener, frame = *ready_] { listener->frame(frame); });
      return subscription;
    }
    spawn(listener);
    return subscription;
  }

 private:
  struct Listener {
    OnFrame onFrame;
    OnError onError;
    std::shared_ptr<LayoutLink> link;
    bool closed = false;

    void frame(const LayoutFrame& frame) {
      // Work posted before a cancellation may still run before its target
      // goes.
      if (closed || link->stopped) return;
      if (frame.done) closed = true;
      // Copies: a listener may end the subscription (and with it this
      // object's link) while being told.
      const OnFrame tell = onFrame;
      const auto keep = link;
      if (frame.done) keep->close();
      if (tell) tell(frame);
    }
    void fail(std::exception_ptr error) {
      if (closed || link->stopped) return;
      closed = true;
      const OnError tell = onError;
      const auto keep = link;
      keep->close();
      if (tell) tell(error);
    }
  };

  void spawn(const std::shared_ptr<Listener>& listener) {
    std::shared_ptr<LayoutLink> link = link_;
    // Values only: the worker never sees this object or the listener.
    auto body = [request = request_, stream = stream_, link, listener]() {
      try {
        GraphLayoutService::runWorker(
            request, stream, [link] { return link->stopped.load(); },
            [link, listener](LayoutFrame frame) {
              link->post([listener, frame = std::move(frame)] { listener->frame(frame); });
            });
      } catch (...) {
        const std::exception_ptr caught = std::current_exception();
        link->post([listener, caught] {
          DiagnosticLog::record("map", caught, StackTrace::capture(1));
          listener->fail(std::make_exception_ptr(LayoutWorkerError()));
        });
      }
    };
    try {
      startWorker_(std::move(body));
    } catch (...) {
      const std::exception_ptr caught = std::current_exception();
      DiagnosticLog::record("map", caught, StackTrace::capture(1));
      link->post([listener, caught] { listener->fail(caught); });
    }
  }

  LayoutRequest request_;
  bool stream_ = false;
  GraphLayoutService::WorkerStart startWorker_;
  std::optional<LayoutFrame> ready_;
  bool listened_ = false;
  std::shared_ptr<LayoutLink> link_ = std::make_shared<LayoutLink>();
};

}  // namespace

GraphLayoutService::GraphLayoutService(WorkerStart startWorker) : startWorker_(std::move(startWorker)) {
  if (!startWorker_) startWorker_ = [](std::function<void()> body) { startOnPool(std::move(body)); };
}

std::unique_ptr<LayoutStream> GraphLayoutService::start(LayoutRequest request, bool stream) {
  return std::make_unique<LayoutStreamImpl>(std::move(request), stream, startWorker_);
}

void GraphLayoutService::runWorker(const LayoutRequest& request, bool stream, const std::function<bool()>& cancelled,
                                   const std::function<void(LayoutFrame)>& send) {
  ForceLayout layout(request);
  if (stream) send(frameOf(layout, false));
  while (!layout.finished()) {
    for (int i = 0; i < kFrameBatch && !layout.finished(); ++i) {
      if (cancelled()) return;
      layout.step();
    }
    if (stream && !layout.finished()) send(frameOf(layout, false));
  }
  send(frameOf(layout, true));
}

}  // namespace vellumo
