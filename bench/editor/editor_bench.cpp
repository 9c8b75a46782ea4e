// The page editor's hot paths against a bare QTextEdit in the same run:
// opening a page of 500, 5,000 and 20,000 mixed blocks (engine: blocks to
// nodes, the document, and the first frame of a shown editor, which lays out
// the visible part; bare: setPlainText of the same text and the same first
// frame), and with the event loop running on, until the whole page is in the
// document and laid out to its end ("complete", for both), with the slowest
// turn of the loop meanwhile; a keystroke in the middle of a 50- and a 5,000-block
// page, from the document change to the queued batch (bare: the same
// insertion into a plain document); undo's full comparison at 5,000 blocks;
// sort-key repair after moving one block and after pasting 2,000.
//
// The ratios of each engine time to its bare baseline are printed at the end.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "editor/document/attributed_text.h"
#include "editor/document/document_nodes.h"
#include "editor/engine/editor_controller.h"
#include "model/blocks/inline_content.h"
#include "store/sort_key/sort_key.h"

#include "../store/bench_support.h"
#include "mixed_page.h"

namespace {

using namespace vellumo;
using bench::Elapsed;
using bench::mixedPage;
using bench::laidOutToTheEnd;
using bench::plainTextOf;
using bench::runUntil;
using Clocked = std::chrono::steady_clock;

constexpr int kTextWidth = 720;
constexpr int kViewHeight = 900;

class World {
 public:
  bench::EngineBareTotals totals;
  SystemClock& clock = SystemClock::instance();
};
std::unique_ptr<World> world;

// What a person sees on open: the editor shown at its size and its first
// frame painted. The text layout lays out what is visible at once and the
// rest in the background, as the event loop runs.
void showFirstFrame(QTextEdit& edit) {
  edit.resize(kTextWidth, kViewHeight);
  edit.show();
  edit.viewport()->repaint();
}

// The timed work of the benchmarks below stays out of line, so that a
// profiler (valgrind --toggle-collect) can count it alone.
// The slowest turn of the event loop while a long page is built, per size.
std::map<int, Elapsed> slowestTurn;

// The time to build the rest of a 5,000-block page at once: sum and count.
std::pair<double, int> buildRest{0, 0};

[[gnu::noinline]] void openEngine(const std::vector<Block>& blocks, benchmark::State& state, Clocked::time_point start) {
  const std::string size = std::to_string(state.range(0));
  EditorController controller("page", EditorHost{}, world->clock);
  controller.load(blocks);
  QTextEdit edit;
  edit.setDocument(&controller.document().document());
  showFirstFrame(edit);
  world->totals.record(state, "open " + size, true, Clocked::now() - start);
  // The rest of the page arrives in parts on the next turns of the loop.
  runUntil([&] { return controller.isComplete() && laidOutToTheEnd(*edit.document()); }, &slowestTurn[int(state.range(0))]);
  world->totals.add("complete " + size, true, Clocked::now() - start);
  edit.setDocument(nullptr);
}

[[gnu::noinline]] void openBare(const QString& plain, benchmark::State& state, Clocked::time_point start) {
  const std::string size = std::to_string(state.range(0));
  QTextEdit edit;
  edit.setPlainText(plain);
  showFirstFrame(edit);
  world->totals.record(state, "open " + size, false, Clocked::now() - start);
  runUntil([&] { return laidOutToTheEnd(*edit.document()); });
  world->totals.add("complete " + size, false, Clocked::now() - start);
}

void BM_OpenPage(benchmark::State& state) {
  const auto blocks = mixedPage(int(state.range(0)));
  const bool engine = state.range(1) != 0;
  const QString plain = plainTextOf(blocks);
  for (auto _ : state) {
    const auto start = Clocked::now();
    if (engine) {
      openEngine(blocks, state, start);
    } else {
      openBare(plain, state, start);
    }
  }
}
BENCHMARK(BM_OpenPage)->ArgsProduct({{500, 5000, 20000}, {1, 0}})->UseManualTime()->Unit(benchmark::kMillisecond);

// The document alone, without a view or layout: where an open spends its
// time, and the rest of a long page built at once.
void BM_BuildDocument(benchmark::State& state) {
  const auto blocks = mixedPage(int(state.range(0)));
  for (auto _ : state) {
    const auto start = Clocked::now();
    EditorController controller("page", EditorHost{}, world->clock);
    controller.load(blocks);
    world->totals.record(state, "build " + std::to_string(state.range(0)), true, Clocked::now() - start);
    // And the rest of a long page, appended at once (still without a layout).
    const auto rest = Clocked::now();
    controller.ensureComplete();
    buildRest.first += Elapsed(Clocked::now() - rest).count();
    ++buildRest.second;
  }
}
BENCHMARK(BM_BuildDocument)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

[[gnu::noinline]] void typeOne(QTextCursor& cursor) { cursor.insertText(QStringLiteral("x")); }

void BM_Keystroke(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool engine = state.range(1) != 0;
  const auto blocks = mixedPage(n);
  EditorController controller("page", EditorHost{}, world->clock);
  controller.load(blocks);
  controller.ensureComplete();  // the whole page, as once it has been open a while
  Clocked::time_point queued;
  std::size_t batches = 0;
  auto subscription = controller.changes().subscribe([&](const BlockChangeBatch&) {
    queued = Clocked::now();
    ++batches;
  });
  // Bare: the same insertion into a document without an engine (and without
  // a layout, whose work after the change is the same for both and is not
  // part of "from the change to the queued batch").
  QTextDocument bare;
  bare.setPlainText(plainTextOf(blocks));
  QTextDocument& document = engine ? controller.document().document() : bare;
  const QTextBlock middle = document.findBlockByNumber(n / 2);
  QTextCursor cursor(middle);
  cursor.setPosition(middle.position() + 3);
  for (auto _ : state) {
    const auto start = Clocked::now();
    typeOne(cursor);
    const auto end = engine ? queued : Clocked::now();
    world->totals.record(state, "keystroke " + std::to_string(n), engine, end - start);
    cursor.deletePreviousChar();  // the block keeps its size
  }
  if (engine && batches == 0) state.SkipWithError("no batch was queued");
}
BENCHMARK(BM_Keystroke)->ArgsProduct({{50, 5000}, {1, 0}})->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_UndoFullPath(benchmark::State& state) {
  const auto blocks = mixedPage(5000);
  EditorController controller("page", EditorHost{}, world->clock);
  controller.load(blocks);
  controller.ensureComplete();  // the whole page, as once it has been open a while
  const bool engine = state.range(0) != 0;
  for (auto _ : state) {
    const auto start = Clocked::now();
    if (engine) {
      controller.sync().onDocumentChanged({});
    } else {
      // Bare: reading every block's text once.
      std::size_t total = 0;
      for (QTextBlock b = controller.document().document().begin(); b.isValid(); b = b.next()) total += b.text().size();
      benchmark::DoNotOptimize(total);
    }
    world->totals.record(state, "full path 5000", engine, Clocked::now() - start);
  }
}
BENCHMARK(BM_UndoFullPath)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RepairSortKeys(benchmark::State& state) {
  const bool paste = state.range(0) != 0;
  const bool engine = state.range(1) != 0;
  auto blocks = mixedPage(5000);
  EditorController controller("page", EditorHost{}, world->clock);
  controller.load(blocks);
  controller.ensureComplete();  // the whole page, as once it has been open a while
  auto& sync = controller.sync();
  EditorDocument& document = controller.document();
  std::vector<QString> pasted;
  if (paste) {
    // 2,000 blocks pasted after block 2,500, through the editor's own paste.
    const QString anchor = DocumentNodes::idOf(document.blockAt(2500));
    const int end = AttributedText::documentLength(document.blockAt(2500));
    document.execute({edit::ChangeSelection{DocSelection{{anchor, end}, {anchor, end}}}});
    std::vector<BlockSpec> specs(2000, BlockSpec::forType(BlockType::paragraph, 0, InlineContent::fromText("pasted")));
    controller.insertSpecs(specs);
    for (int i = 2501; i <= 4500; ++i) pasted.push_back(DocumentNodes::idOf(document.blockAt(i)));
  }
  const QString moved = DocumentNodes::idOf(document.blockAt(10));
  const std::string movedKey = *sync.sortKeyOf(moved);
  const std::string wrongKey = *sync.sortKeyOf(DocumentNodes::idOf(document.blockAt(4000)));
  const std::string label = paste ? "repair after paste 2000" : "repair after one move";
  for (auto _ : state) {
    state.PauseTiming();
    if (paste) {
      for (const auto& id : pasted) sync.forget(id);
    } else {
      sync.setSortKey(moved, wrongKey);  // as if block 4,000 had moved up to 10
    }
    state.ResumeTiming();
    const auto start = Clocked::now();
    if (engine) {
      benchmark::DoNotOptimize(sync.repairSortKeys());
    } else {
      // Bare: one walk over the document reading each block's id.
      std::size_t total = 0;
      for (QTextBlock b = document.document().begin(); b.isValid(); b = b.next()) total += DocumentNodes::idOf(b).size();
      benchmark::DoNotOptimize(total);
    }
    world->totals.record(state, label, engine, Clocked::now() - start);
  }
  sync.setSortKey(moved, movedKey);
}
BENCHMARK(BM_RepairSortKeys)->ArgsProduct({{0, 1}, {1, 0}})->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return vellumo::bench::runWithTotals(argc, argv, "Engine against bare, mean per run:", [] {
    world = std::make_unique<World>();
    return &world->totals;
  }, [] {
    if (buildRest.second > 0) {
      std::printf("  build rest 5000 (after the first part, at once): %.3f ms\n", buildRest.first / buildRest.second);
    }
    for (const auto& [size, slowest] : slowestTurn) {
      std::printf("  slowest turn while %d blocks are built: %.3f ms\n", size, slowest.count());
    }
    world.reset();
  });
}
