// GraphLayoutService: turns a layout request into a stream of frames, the
// last one marked done. Small graphs are laid out at once on the calling
// thread; larger ones on a worker that sends its positions every few
// iterations, so the map can show the layout settling. The worker shares
// nothing with the caller: it takes a copy of the request and every frame
// is a fresh copy of its positions. Ending the listener's subscription
// stops the worker at its next iteration; nothing more reaches the caller.
// UI thread only (the worker aside).
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "graph/force_layout.h"
#include "platform/subscription.h"

namespace vellumo {

struct LayoutFrame {
  // x of node i at 2i, y at 2i + 1; the receiver may keep it.
  std::shared_ptr<const std::vector<float>> positions;
  bool done = false;
};

// The error a worker's own failure reaches the listener as.
class LayoutWorkerError : public std::runtime_error {
 public:
  LayoutWorkerError() : std::runtime_error("graph layout isolate") {}
};

// One layout's frames, for one listener.
class LayoutStream {
 public:
  using OnFrame = std::function<void(LayoutFrame)>;
  using OnError = std::function<void(std::exception_ptr)>;
  virtual ~LayoutStream() = default;
  // Frames and the error (which ends the stream) arrive on this thread
  // through its event loop, never inside this call. A second listen gives
  // an inactive subscription and nothing else.
  [[nodiscard]] virtual Subscription listen(OnFrame onFrame, OnError onError) = 0;
};

class GraphLayoutService {
 public:
  static constexpr int kSynchronousLimit = 160;
  static constexpr int kFrameBatch = 6;
  // Hands the worker's body to a thread of its own.
  using WorkerStart = std::function<void(std::function<void()>)>;

  // Without `startWorker`, workers run on the background pool.
  explicit GraphLayoutService(WorkerStart startWorker = {});

  // `stream`: whether intermediate frames are wanted (no effect on the
  // synchronous path).
  std::unique_ptr<LayoutStream> start(LayoutRequest request, bool stream);

  // The worker's body: sends the frames of one layout through `send`
  // until done, or until `cancelled` says stop.
  static void runWorker(const LayoutRequest& request, bool stream, const std::function<bool()>& cancelled,
                        const std::function<void(LayoutFrame)>& send);

 private:
  WorkerStart startWorker_;
};

}  // namespace vellumo
