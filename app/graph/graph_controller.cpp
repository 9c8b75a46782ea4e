/*
 * Loads the graph of one map view and lays it out, reporting both through the state. An event
 * starts load as a coroutine; when the data is in, startLayout opens a stream whose frames and
 * errors return as events to the same object. The number in generation_ ties these steps together,
 * as a wait may end after a newer load has begun. State changes pass through update, which does
 * nothing once closed.
 */
#include "graph/graph_controller.h"

#include <exception>

#include "log/diagnostic_log.h"
#include "log/stack_trace.h"
#include "graph/graph_source_service.h"

namespace vellumo {

GraphController::GraphController(std::optional<std::string> focusUid, GraphSourceService& source,
                                 GraphLayoutService& layout, VisitedPages& visited, TraceStarter startTrace)
    : focusUid_(std::move(focusUid)),
      source_(source),
      layout_(layout),
      visited_(visited),
      startTrace_(std::move(startTrace)) {
  if (!startTrace_) startTrace_ = [](PerfTrace) { return NoopPerfSpan::instance(); };
}

GraphController::~GraphController() { close(); }

// open_ is cleared before the scope ends, so whatever the ending sets off finds update doing
// nothing. The destructor runs this again after an explicit close.
void GraphController::close() {
  stopLayout();
  open_ = false;
  scope().end();
}

// Resetting the subscription is what raises the worker's stop flag; dropping the stream alone
// would leave the worker running.
void GraphController::stopLayout() {
  layoutSubscription_.reset();
  stream_.reset();
}

void GraphController::send(GraphLoadRequested event) {
  if (open_) scope().start(load(event.animate), "map");
}

void GraphController::send(MapFiltersChanged event) {
  update([&](GraphState& s) { s.filters = std::move(event.filters); });
  send(GraphLoadRequested{lastAnimate_});
}

void GraphController::send(GraphDepthChanged event) {
  update([&](GraphState& s) { s.depth = event.depth; });
  send(GraphLoadRequested{lastAnimate_});
}

void GraphController::send(MapListToggled) {
  update([](GraphState& s) {
    s.listMode = !s.listMode;
    s.selected = std::nullopt;
  });
}

void GraphController::send(MapNodeSelected event) {
  update([&](GraphState& s) { s.selected = event.index; });
}

void GraphController::send(LayoutFrameReceived event) {
  if (!current(event.generation)) return;
  const bool done = event.frame.done;
  update([&](GraphState& s) {
    s.positions = std::move(event.frame.positions);
    s.layoutDone = done;
  });
  if (done) finishTrace();
}

void GraphController::send(LayoutFailed event) {
  if (!current(event.generation)) return;
  update([](GraphState& s) { s.status = MapStatus::failed; });
}

QCoro::Task<void> GraphController::load(bool animate) {
  lastAnimate_ = animate;
  const int generation = ++generation_;
  stopLayout();
  update([](GraphState& s) {
    s.status = MapStatus::loading;
    s.positions = nullptr;
    s.layoutDone = false;
    s.selected = std::nullopt;
  });
  trace_ = startTrace_(PerfTrace::mapLayout);
  segment_ = nullptr;
  // trace_ may belong to a newer load by the time this one fails, so a failure ends its own span.
  const std::shared_ptr<PerfSpan> trace = trace_;

  GraphData data;
  std::vector<GraphPage> collections = state().collections;
  std::optional<int> focusIndex;
  try {
    const MapFilters filters = state().filters;
    if (!focusUid_) {
      data = co_await scope().await([&] { return source_.whole(filters); });
      collections = co_await scope().await([&] { return source_.collections(); });
      const std::optional<std::string> visited = co_await scope().await([&] { return visited_.lastVisitedUid(); });
      // A visited page that is not among the nodes leaves focusIndex unset.
      for (std::size_t i = 0; visited && i < data.nodes.size(); ++i) {
        if (data.nodes[i].page.uid == *visited) {
          focusIndex = static_cast<int>(i);
          break;
        }
      }
    } else {
      const int depth = state().depth;
      data = co_await scope().await([&] { return source_.local(*focusUid_, depth, filters); });
      focusIndex = data.focusIndex;
    }
  } catch (const ScopeEnded&) {
    // The scope's end is no failure: it must not reach the handler below, which would log it and
    // report an error.
    throw;
  } catch (...) {
    DiagnosticLog::record("map", std::current_exception(), StackTrace::capture(1));
    trace->finish(PerfOutcome::error);
    // The failure of an overtaken load is still logged and traced, but must not mark the newer one
    // as failed.
    if (current(generation)) update([](GraphState& s) { s.status = MapStatus::failed; });
    co_return;
  }
  // A newer load has begun: its result is the one to show.
  if (!current(generation)) co_return;

  // update copies the whole state on every change, frames included; sharing the graph keeps that
  // copy small.
  auto shared = std::make_shared<const GraphData>(std::move(data));
  update([&](GraphState& s) {
    s.status = MapStatus::ready;
    s.data = shared;
    s.collections = std::move(collections);
    s.focusIndex = focusIndex;
  });
  nodesBucket_ = countBucket(static_cast<std::int64_t>(shared->nodes.size()));
  if (shared->nodes.empty()) {
    update([](GraphState& s) { s.layoutDone = true; });
    finishTrace();
    co_return;
  }
  startLayout(generation, *shared);
}

void GraphController::startLayout(int generation, const GraphData& data) {
  segment_ = trace_->child(PerfSegment::layoutIsolate);
  LayoutRequest request;
  request.count = static_cast<int>(data.nodes.size());
  // Two numbers per edge, kinds left out: edges 0 to 1 and 1 to 2 become 0, 1, 1, 2.
  request.edges.reserve(data.edges.size() * 2);
  for (const GraphEdge& edge : data.edges) {
    request.edges.push_back(edge.from);
    request.edges.push_back(edge.to);
  }
  request.seed = kLayoutSeed;
  request.maxIterations = kLayoutIterations;
  stream_ = layout_.start(std::move(request), lastAnimate_);
  layoutSubscription_ = stream_->listen(
      scope().bind([this, generation](LayoutFrame frame) { send(LayoutFrameReceived{std::move(frame), generation}); }),
      scope().bind([this, generation](std::exception_ptr) { send(LayoutFailed{generation}); }));
}

// Both spans are cleared once ended, so a second call does nothing; the segment ends before the
// trace it was started from.
void GraphController::finishTrace() {
  if (segment_) {
    segment_->finish();
    segment_ = nullptr;
  }
  if (trace_) {
    trace_->finish(PerfOutcome::ok, {{PerfAttribute::nodesBucket, nodesBucket_}});
    trace_ = nullptr;
  }
}

}  // namespace vellumo
