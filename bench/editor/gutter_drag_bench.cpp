// A gutter drag over a 5,000-block page against a bare QTextEdit in the same
// run. Each iteration moves the pointer down the shown screen in 30 steps;
// the gutter's side takes the laid-out blocks on screen and the drop target
// at each step (what a drag does per pointer move), the bare side asks the
// same QTextEdit layout which block is under the pointer. The drop itself:
// a block moved from near the top to near the end and back (one undoable
// step each, with its new sort key), against cutting a block's text out of
// a bare document and inserting it elsewhere.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>

#include "editor/engine/editor_controller.h"
#include "editor/input/block_gutter_rules.h"
#include "editor/ui/block_gutter.h"
#include "editor/ui/page_editor_view.h"
#include "mixed_page.h"

namespace {

using namespace vellumo;

constexpr int kGutterBenchBlocks = 5000;
constexpr int kGutterBenchSteps = 30;
constexpr int kGutterBenchWidth = 760;
constexpr int kGutterBenchHeight = 900;

void showScrolledToTheMiddle(QTextEdit& edit) {
  edit.resize(kGutterBenchWidth, kGutterBenchHeight);
  edit.show();
  QCoreApplication::processEvents();
  // A page open a while: laid out to its end, so that no iteration pays for
  // the background layout.
  bench::runUntil([&] { return bench::laidOutToTheEnd(*edit.document()); });
  edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum() / 2);
  QCoreApplication::processEvents();
}

void BM_GutterDropTargetPerMove(benchmark::State& state) {
  EditorController controller("page", EditorHost{}, SystemClock::instance());
  controller.load(bench::mixedPage(kGutterBenchBlocks));
  controller.ensureComplete();  // the whole page, as once it has been open a while
  PageEditorView view(controller, {}, {});
  showScrolledToTheMiddle(view);
  for (auto _ : state) {
    for (int step = 0; step < kGutterBenchSteps; ++step) {
      const double y = kGutterBenchHeight * (step + 0.5) / kGutterBenchSteps;
      benchmark::DoNotOptimize(BlockGutterRules::dropTarget(view.gutter().visibleBlocks(), y));
    }
  }
  state.SetItemsProcessed(state.iterations() * kGutterBenchSteps);
  state.counters["blocks_on_screen"] = double(view.gutter().visibleBlocks().size());
}
BENCHMARK(BM_GutterDropTargetPerMove)->Unit(benchmark::kMicrosecond);

void BM_BareBlockUnderPointerPerMove(benchmark::State& state) {
  QTextEdit edit;
  edit.setPlainText(bench::plainTextOf(bench::mixedPage(kGutterBenchBlocks)));
  showScrolledToTheMiddle(edit);
  QAbstractTextDocumentLayout* layout = edit.document()->documentLayout();
  for (auto _ : state) {
    for (int step = 0; step < kGutterBenchSteps; ++step) {
      const double y = kGutterBenchHeight * (step + 0.5) / kGutterBenchSteps + edit.verticalScrollBar()->value();
      const int position = layout->hitTest(QPointF(40, y), Qt::FuzzyHit);
      benchmark::DoNotOptimize(edit.document()->findBlock(position).blockNumber());
    }
  }
  state.SetItemsProcessed(state.iterations() * kGutterBenchSteps);
}
BENCHMARK(BM_BareBlockUnderPointerPerMove)->Unit(benchmark::kMicrosecond);

void BM_GutterDropMovesTheBlock(benchmark::State& state) {
  EditorController controller("page", EditorHost{}, SystemClock::instance());
  const std::vector<Block> blocks = bench::mixedPage(kGutterBenchBlocks);
  controller.load(blocks);
  controller.ensureComplete();  // the whole page, as once it has been open a while
  PageEditorView view(controller, {}, {});
  showScrolledToTheMiddle(view);
  const std::string dragged = blocks.at(100).uid;
  bool down = true;
  for (auto _ : state) {
    controller.handleIntent(MoveBlockToIntent{dragged, down ? kGutterBenchBlocks - 100 : 100});
    down = !down;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GutterDropMovesTheBlock)->Unit(benchmark::kMicrosecond);

void BM_BareBlockTextMoved(benchmark::State& state) {
  QTextEdit edit;
  edit.setPlainText(bench::plainTextOf(bench::mixedPage(kGutterBenchBlocks)));
  showScrolledToTheMiddle(edit);
  QTextDocument& document = *edit.document();
  bool down = true;
  for (auto _ : state) {
    const QTextBlock from = document.findBlockByNumber(down ? 100 : kGutterBenchBlocks - 101);
    QTextCursor cut(from);
    cut.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    const QString text = cut.selectedText();
    cut.removeSelectedText();
    QTextCursor paste(document.findBlockByNumber(down ? kGutterBenchBlocks - 100 : 100));
    paste.insertText(text);
    down = !down;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareBlockTextMoved)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
