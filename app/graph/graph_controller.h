// GraphController: the state holder of one map view, the whole map or the
// local map around a page. It loads the graph, starts its layout, follows
// the layout's frames and keeps the view's choices (filters, depth, list or
// map, selection).
//
// Every load takes a new generation and ends the previous layout's
// subscription (which stops its worker); a load or a frame of an older
// generation changes nothing. Loading failures are logged under "map" and
// give the failed status with the previous graph kept. UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "diagnostics/perf_span.h"
#include "graph/graph_state.h"
#include "platform/state_holder.h"

namespace vellumo {

class GraphLayoutService;
class GraphSourceService;
class LayoutStream;
class VisitedPages;

class GraphController : public StateHolder<GraphState> {
 public:
  static constexpr std::int64_t kLayoutSeed = 42;
  static constexpr int kLayoutIterations = 400;

  using TraceStarter = std::function<std::shared_ptr<PerfSpan>(PerfTrace)>;

  // `focusUid`: the page of a local map, none for the whole map. Borrows
  // the services, which must outlive this object; without `startTrace`
  // nothing is traced.
  GraphController(std::optional<std::string> focusUid, GraphSourceService& source, GraphLayoutService& layout,
                  VisitedPages& visited, TraceStarter startTrace = {});
  ~GraphController();

  void send(GraphLoadRequested event);
  void send(MapFiltersChanged event);
  void send(GraphDepthChanged event);
  void send(MapListToggled event);
  void send(MapNodeSelected event);
  void send(LayoutFrameReceived event);
  void send(LayoutFailed event);

  // Ends the layout (and its worker) and every further emission.
  void close();
  bool isOpen() const { return open_; }
  // A local map (around a page) rather than the whole map.
  bool isLocal() const { return focusUid_.has_value(); }
  const std::optional<std::string>& focusUid() const { return focusUid_; }

 private:
  QCoro::Task<void> load(bool animate);
  void startLayout(int generation, const GraphData& data);
  void stopLayout();
  void finishTrace();
  bool current(int generation) const { return open_ && generation == generation_; }
  template <typename F>
  void update(F change) {
    if (!open_) return;
    GraphState next = state();
    change(next);
    setState(std::move(next));
  }

  std::optional<std::string> focusUid_;
  GraphSourceService& source_;
  GraphLayoutService& layout_;
  VisitedPages& visited_;
  TraceStarter startTrace_;
  int generation_ = 0;
  bool lastAnimate_ = true;
  bool open_ = true;
  std::unique_ptr<LayoutStream> stream_;
  Subscription layoutSubscription_;
  std::shared_ptr<PerfSpan> trace_;
  std::shared_ptr<PerfSpan> segment_;
  CountBucket nodesBucket_ = CountBucket::zero;
};

}  // namespace vellumo
