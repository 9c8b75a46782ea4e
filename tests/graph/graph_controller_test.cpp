// The map's state holder: loading, generations, filters and depth, list
// and selection, layout frames and failures, traces.
#include <gtest/gtest.h>

#include <deque>
#include <algorithm>
#include <stdexcept>

#include "graph/graph_builder.h"
#include "graph/graph_controller.h"
#include "graph/graph_layout_service.h"
#include "graph/graph_source_service.h"
#include "support/manual_gate.h"
#include "support/manual_time.h"
#include "support/recording_log_sink.h"
#include "support/settle_events.h"
#include "wait_for.h"

namespace vellumo {
namespace {

using testing::ManualGate;
using testing::waitFor;

// Answers each load from a gate the test opens, in any order.
class FakeGraphSource final : public GraphSourceService {
 public:
  // The reader handed to the base throws, so a load that got past the overrides would fail instead
  // of quietly returning an empty graph.
  explicit FakeGraphSource(const Clock& clock)
      : GraphSourceService([]() -> QCoro::Task<GraphSource> { throw std::logic_error("not read"); }, clock) {}

  struct Call {
    std::optional<std::string> focus;
    int depth = 0;
    MapFilters filters;
    // Held by pointer so that a Call can be moved into the deque while its gate stays at one
    // address.
    std::unique_ptr<ManualGate<GraphData>> gate = std::make_unique<ManualGate<GraphData>>();
  };

  QCoro::Task<std::vector<GraphPage>> collections() override {
    std::vector<GraphPage> copy = collectionList;  // co_return of a member would move it
    co_return copy;
  }
  QCoro::Task<GraphData> local(std::string focusUid, int depth, MapFilters filters) override {
    return answer(std::move(focusUid), depth, std::move(filters));
  }
  // A whole map is recorded with no focus and depth 0, which is how the tests tell it from a local
  // one.
  QCoro::Task<GraphData> whole(MapFilters filters) override { return answer(std::nullopt, 0, std::move(filters)); }

  // A deque keeps references to its elements valid when more are added at the end, so a second
  // load does not disturb the first.
  std::deque<Call> calls;
  std::vector<GraphPage> collectionList;

 private:
  // The call is recorded before the gate is waited on, so a test can inspect it right after send()
  // and decide later when, and in what order, the loads are answered.
  QCoro::Task<GraphData> answer(std::optional<std::string> focus, int depth, MapFilters filters) {
    calls.push_back({std::move(focus), depth, std::move(filters)});
    return calls.back().gate->wait();
  }
};

class FakeVisited final : public VisitedPages {
 public:
  QCoro::Task<std::optional<std::string>> lastVisitedUid() override {
    std::optional<std::string> copy = last;  // co_return of a member would move it
    co_return copy;
  }
  std::optional<std::string> last;
};

class RecordingSpan final : public PerfSpan {
 public:
  // The span is kept here as well as returned, so a test can still look at it after the controller
  // has let go of it. The segment is not recorded.
  std::shared_ptr<PerfSpan> child(PerfSegment) override {
    children.push_back(std::make_shared<RecordingSpan>());
    return children.back();
  }
  void finish(PerfOutcome result, const PerfAttributes& attrs) override {
    // Counting instead of setting a flag makes a span that is finished twice visible.
    ++finished;
    outcome = result;
    attributes = attrs;
  }
  int finished = 0;
  // The starting value is already ok, so an outcome means something only together with the
  // finished count.
  PerfOutcome outcome = PerfOutcome::ok;
  PerfAttributes attributes;
  std::vector<std::shared_ptr<RecordingSpan>> children;
};

// n pages in a chain: page i links to page i + 1.
GraphData chain(int n, const std::string& prefix = "p") {
  GraphSource source;
  for (int i = 0; i < n; ++i) source.addPage({.uid = prefix + std::to_string(1000 + i)});
  for (int i = 0; i + 1 < n; ++i) source.addLink(i, i + 1);
  // The builder reorders the pages: inner pages have degree 2 and come first, the two ends last.
  // chain(4) gives p1001, p1002, p1000, p1003, so a node's index is not its place in the chain.
  // More than 2,000 pages are cut by the cap.
  return GraphBuilder::whole(source, {}, GraphTime{});
}

class GraphControllerTest : public ::testing::Test {
 protected:
  std::unique_ptr<GraphController> make(std::optional<std::string> focus = std::nullopt) {
    auto controller = std::make_unique<GraphController>(
        std::move(focus), source, layout, visited, [this](PerfTrace trace) {
          // The controller asks for its trace through this callback, so the kind is checked for
          // every load made through make(), and traces[i] belongs to load i.
          EXPECT_EQ(trace, PerfTrace::mapLayout);
          traces.push_back(std::make_shared<RecordingSpan>());
          return traces.back();
        });
    // Subscribing after construction leaves anything done in the constructor out of states. The
    // subscription is a fixture member and outlives the controller, which each test holds as a
    // local.
    subscription = controller->subscribe([this](const GraphState& s) { states.push_back(s); });
    return controller;
  }
  // Frames shown since the last load began.
  int positionUpdates() const {
    int n = 0;
    LayoutPositions last;
    for (const GraphState& s : states) {
      // A new load starts the count again, so frames of an earlier layout are not mixed in.
      if (s.status == MapStatus::loading) n = 0;
      // States that repeat the same positions, such as one that only marks the layout as done, are
      // not counted as frames.
      if (s.positions && s.positions != last) ++n;
      last = s.positions;
    }
    return n;
  }

  testing::ManualClock clock;
  // Must be declared after clock, which it takes while being constructed.
  FakeGraphSource source{clock};
  FakeVisited visited;
  GraphLayoutService layout;
  std::vector<std::shared_ptr<RecordingSpan>> traces;
  std::vector<GraphState> states;
  Subscription subscription;
};

TEST_F(GraphControllerTest, TheWholeMapLoadsLaysOutAndFocusesTheLastVisitedPage) {
  source.collectionList = {{.uid = "c1", .title = "Books", .kind = GraphNodeKind::collection}};
  visited.last = "p1002";
  auto controller = make();
  EXPECT_EQ(controller->state(), GraphState{});
  EXPECT_TRUE(source.calls.empty()) << "nothing happens before an event";

  controller->send(GraphLoadRequested{true});
  ASSERT_EQ(source.calls.size(), 1U);
  EXPECT_EQ(source.calls[0].focus, std::nullopt);
  EXPECT_EQ(controller->state().status, MapStatus::loading);
  // Opening the gate resumes the waiting load within this call, so the state can be checked at
  // once. Only the layout needs waitFor.
  source.calls[0].gate->open(chain(4));
  const GraphState& ready = controller->state();
  EXPECT_EQ(ready.status, MapStatus::ready);
  EXPECT_EQ(ready.data->nodes.size(), 4U);
  EXPECT_EQ(ready.collections, source.collectionList);
  // The focus is found by uid among the reordered nodes: p1002 is index 1 here.
  EXPECT_EQ(ready.data->nodes[static_cast<std::size_t>(*ready.focusIndex)].page.uid, "p1002");

  waitFor([&] { return controller->state().layoutDone; });
  // Two numbers per node, so 4 nodes give 8.
  EXPECT_EQ(controller->state().positions->size(), 8U);
  ASSERT_EQ(traces.size(), 1U);
  EXPECT_EQ(traces[0]->finished, 1);
  EXPECT_EQ(traces[0]->outcome, PerfOutcome::ok);
  EXPECT_EQ(traces[0]->attributes.at(PerfAttribute::nodesBucket), PerfValue(CountBucket::upTo10));
  ASSERT_EQ(traces[0]->children.size(), 1U);
  EXPECT_EQ(traces[0]->children[0]->finished, 1);

  // A visited page outside the graph focuses nothing.
  visited.last = "elsewhere";
  controller->send(GraphLoadRequested{true});
  // The second load drops the old positions and the done flag when it starts, before its data
  // arrives, so an old layout is not shown with new nodes.
  EXPECT_EQ(controller->state().positions, nullptr);
  EXPECT_FALSE(controller->state().layoutDone);
  source.calls[1].gate->open(chain(4));
  EXPECT_EQ(controller->state().focusIndex, std::nullopt);
}

TEST_F(GraphControllerTest, OnlyTheNewestOfTwoQuickFilterChangesReachesTheState) {
  auto controller = make();
  const MapFilters first{.entries = true};
  const MapFilters second{.relations = true};
  controller->send(MapFiltersChanged{first});
  controller->send(MapFiltersChanged{second});
  ASSERT_EQ(source.calls.size(), 2U);
  EXPECT_EQ(source.calls[0].filters, first);
  EXPECT_EQ(source.calls[1].filters, second);
  // The newer load is answered first. The older answer then arrives when a valid graph is already
  // in place, and accepting it would replace the newer one.
  source.calls[1].gate->open(chain(3, "new"));
  source.calls[0].gate->open(chain(5, "old"));
  waitFor([&] { return controller->state().layoutDone; });
  // Gives a stale answer or frame time to arrive before the states are checked.
  testing::settleEvents();
  EXPECT_EQ(controller->state().filters, second);
  EXPECT_EQ(controller->state().data->nodes.size(), 3U);
  for (const GraphState& s : states) {
    // The data is empty until the first load is answered. After that only nodes of the newer chain
    // may appear.
    EXPECT_TRUE(s.data->nodes.empty() || s.data->nodes[0].page.uid.starts_with("new"));
    // Three nodes give 6 numbers, while a layout of the older chain of five would give 10.
    EXPECT_TRUE(!s.positions || s.positions->size() == 6U);
  }
}

TEST_F(GraphControllerTest, ALocalMapOfATrashedPageIsReadyAndEmptyWithoutALayout) {
  auto controller = make("gone");
  controller->send(GraphLoadRequested{true});
  ASSERT_EQ(source.calls.size(), 1U);
  EXPECT_EQ(source.calls[0].focus, "gone");
  // The controller starts at depth 1 without being told.
  EXPECT_EQ(source.calls[0].depth, 1);
  source.calls[0].gate->open(GraphData{});
  const GraphState& s = controller->state();
  EXPECT_EQ(s.status, MapStatus::ready);
  // With no nodes there is nothing to lay out, so the map is done as soon as it is ready. The
  // trace must be finished on this path too, without a child span for a layout.
  EXPECT_TRUE(s.layoutDone);
  EXPECT_EQ(s.positions, nullptr);
  EXPECT_EQ(s.focusIndex, std::nullopt);
  EXPECT_EQ(traces[0]->finished, 1);
  EXPECT_TRUE(traces[0]->children.empty());
  EXPECT_EQ(traces[0]->attributes.at(PerfAttribute::nodesBucket), PerfValue(CountBucket::zero));
}

TEST_F(GraphControllerTest, ADepthChangeKeepsTheFiltersAndTheLastAnimateFlag) {
  auto controller = make("p1000");
  // The flag turns animation off. Filter and depth events carry no such flag, so the loads they
  // start must use the one from here.
  controller->send(GraphLoadRequested{false});
  GraphData local = chain(161);
  // chain() builds a whole map, which has no focus, so the index a local map would carry is set by
  // hand.
  local.focusIndex = 0;
  source.calls[0].gate->open(local);
  waitFor([&] { return controller->state().layoutDone; });
  EXPECT_EQ(positionUpdates(), 1) << "no frames in between without animation";
  EXPECT_EQ(controller->state().focusIndex, 0);

  controller->send(MapFiltersChanged{{.hierarchy = true}});
  source.calls[1].gate->open(local);
  waitFor([&] { return controller->state().layoutDone; });
  // Drops the states of the earlier loads, so the count below covers the depth change alone.
  states.clear();
  controller->send(GraphDepthChanged{2});
  ASSERT_EQ(source.calls.size(), 3U);
  EXPECT_EQ(source.calls[2].depth, 2);
  // The depth event names only a depth, and the hierarchy filter set before has to go along with
  // it.
  EXPECT_EQ(source.calls[2].filters, MapFilters{.hierarchy = true});
  source.calls[2].gate->open(local);
  waitFor([&] { return controller->state().layoutDone; });
  EXPECT_EQ(positionUpdates(), 1);
  EXPECT_EQ(controller->state().depth, 2);

  // With animation the layout streams its frames.
  states.clear();
  controller->send(GraphLoadRequested{true});
  source.calls[3].gate->open(local);
  waitFor([&] { return controller->state().layoutDone; });
  EXPECT_GT(positionUpdates(), 2);
}

TEST_F(GraphControllerTest, LoadAndLayoutFailuresGiveFailedAndKeepTheGraph) {
  testing::LogCapture log;
  // The service is given a function that throws instead of running the work, so the layout fails
  // before it starts. It is declared before the controller and so is destroyed after it.
  GraphLayoutService failing([](std::function<void()>) { throw std::runtime_error("no thread"); });
  auto controller = std::make_unique<GraphController>(std::nullopt, source, failing, visited, [this](PerfTrace) {
    traces.push_back(std::make_shared<RecordingSpan>());
    return traces.back();
  });
  controller->send(GraphLoadRequested{true});
  source.calls[0].gate->open(chain(200));
  EXPECT_EQ(controller->state().status, MapStatus::ready);
  // The load itself succeeded, so the state passes through ready before the layout failure turns
  // it to failed.
  waitFor([&] { return controller->state().status == MapStatus::failed; });
  EXPECT_EQ(controller->state().data->nodes.size(), 200U);
  EXPECT_EQ(traces[0]->finished, 0) << "a failed layout leaves its trace open";

  controller->send(GraphLoadRequested{true});
  EXPECT_EQ(controller->state().status, MapStatus::loading);
  source.calls[1].gate->fail(std::make_exception_ptr(std::runtime_error("disk gone")));
  EXPECT_EQ(controller->state().status, MapStatus::failed);
  // These are still the nodes of the first load: neither the new request nor its failure clears
  // the graph.
  EXPECT_EQ(controller->state().data->nodes.size(), 200U);
  // Unlike the failed layout, a failed load closes its trace, with an error outcome.
  EXPECT_EQ(traces[1]->finished, 1);
  EXPECT_EQ(traces[1]->outcome, PerfOutcome::error);
  const std::vector<std::string> entries = log.entries();
  // The failed layout and the failed load together leave exactly two entries under this prefix.
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const std::string& e) { return e.starts_with("map/"); }),
            2);
}

TEST_F(GraphControllerTest, TheListToggleClearsTheSelectionAndSelectingChangesNothingElse) {
  auto controller = make();
  controller->send(GraphLoadRequested{true});
  source.calls[0].gate->open(chain(5));
  waitFor([&] { return controller->state().layoutDone; });
  // Has to be a copy: it is changed by hand and compared as a whole, which catches a change in any
  // other field.
  GraphState before = controller->state();
  controller->send(MapNodeSelected{3});
  before.selected = 3;
  EXPECT_EQ(controller->state(), before);
  controller->send(MapListToggled{});
  EXPECT_TRUE(controller->state().listMode);
  EXPECT_EQ(controller->state().selected, std::nullopt);
  controller->send(MapNodeSelected{1});
  // An event without an index clears the selection.
  controller->send(MapNodeSelected{});
  EXPECT_EQ(controller->state().selected, std::nullopt);
  controller->send(MapListToggled{});
  EXPECT_FALSE(controller->state().listMode);
}

TEST_F(GraphControllerTest, AWholeMapOf2500PagesHas2000NodesAndTheLargestBucket) {
  auto controller = make();
  controller->send(GraphLoadRequested{false});
  // The builder has already cut the chain to 2,000 nodes, so the controller receives a capped map
  // and applies no cap here itself.
  const GraphData big = chain(2500);
  EXPECT_TRUE(big.truncated);
  source.calls[0].gate->open(big);
  EXPECT_EQ(controller->state().data->nodes.size(), 2000U);
  waitFor([&] { return controller->state().layoutDone; });
  EXPECT_EQ(controller->state().positions->size(), 4000U);
  // The bucket follows the nodes that are shown: 2,000 falls in the one above 1,000.
  EXPECT_EQ(traces[0]->attributes.at(PerfAttribute::nodesBucket), PerfValue(CountBucket::over1000));
}

TEST_F(GraphControllerTest, ClosingStopsTheLayoutAndEveryLaterState) {
  auto controller = make();
  controller->send(GraphLoadRequested{true});
  source.calls[0].gate->open(chain(1500));
  // Waits only for the first frame, so that close() comes while the layout of 1,500 nodes is still
  // running.
  waitFor([&] { return controller->state().positions != nullptr; });
  controller->close();
  // Taken after close(), so a state sent by closing itself would be allowed, but none after it.
  const std::size_t seen = states.size();
  testing::settleEvents(50);
  controller->send(MapListToggled{});
  controller->send(GraphLoadRequested{true});
  EXPECT_EQ(states.size(), seen);
  // The one call is from before closing: a load requested afterwards does not even reach the
  // source.
  EXPECT_EQ(source.calls.size(), 1U);
  // The layout was stopped and did not simply finish unseen.
  EXPECT_FALSE(controller->state().layoutDone);
}

}  // namespace
}  // namespace vellumo
