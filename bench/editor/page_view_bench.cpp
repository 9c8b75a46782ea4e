// The page editor view against a bare QTextEdit in the same run:
// - opening a 5,000-block page to its first frame, split into load (blocks
//   to the document), build (the view with its styler and painted layer),
//   layout (the event loop's first pass, which styles and lays out what is
//   visible) and paint (the first frame); bare: setPlainText of the same text,
//   shown, the same event-loop pass and frame;
// - one keystroke typed into the middle of a 50- and a 5,000-block page, from
//   the key event to the repainted frame and what the event loop runs for it
//   right after (also at 20,000 blocks), with and without the table of contents following the page
//   (its cost must not grow with the page);
// - the first keystroke (a letter, and Enter) right after a 5,000-block
//   page's first frame, while the rest of the page is still to come;
// - undo of a one-word change on a 5,000-block page, from the Ctrl+Z key
//   event to the repainted frame and what the event loop runs right after;
// - scrolling a 5,000-block page from top to bottom a screen at a time, each
//   frame painted after what the event loop has to run first (the layout's
//   background steps and size reports, which delay the frame as much); the
//   slowest frame is reported as the counter max_frame_ms, and the slowest
//   once the first pass has laid the page out as max_laid_out_frame_ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

#include <chrono>
#include <cstdio>
#include <memory>

#include "editor/engine/editor_controller.h"
#include "editor/ui/page_editor_view.h"
#include "pages/ui/toc_panel.h"
#include "mixed_page.h"

namespace {

using namespace vellumo;
using Clocked = std::chrono::steady_clock;

constexpr int kWidth = 760;
constexpr int kHeight = 900;

struct World {
  bench::EngineBareTotals totals;
  SystemClock& clock = SystemClock::instance();
};
std::unique_ptr<World> world;

// As the page screen gives them: mention titles, and views for image and
// file blocks (a plain widget each here).
PageEditorCallbacks titledCallbacks() {
  PageEditorCallbacks callbacks;
  callbacks.titleOf = [](const std::string&) -> std::optional<std::string> { return "Mentioned page"; };
  callbacks.attachmentBlock = [](AttachmentBlockInput, QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setFixedHeight(120);
    return view;
  };
  return callbacks;
}

void firstFrame(QTextEdit& edit, Clocked::time_point& laidOut) {
  edit.resize(kWidth, kHeight);
  edit.show();
  QCoreApplication::processEvents();
  laidOut = Clocked::now();
  edit.viewport()->repaint();
}

// The page view over `controller`, or a bare QTextEdit of the same text,
// shown with its first frame painted and, unless `justOpened`, with the
// event loop run until the whole page is in (as a moment after the open).
std::unique_ptr<QTextEdit> shownEdit(bool engine, EditorController& controller, const std::vector<Block>& blocks,
                                     bool justOpened = false) {
  std::unique_ptr<QTextEdit> edit;
  if (engine) {
    edit = std::make_unique<PageEditorView>(controller, PageEditorConfig{}, titledCallbacks());
  } else {
    edit = std::make_unique<QTextEdit>();
    edit->setPlainText(bench::plainTextOf(blocks));
  }
  Clocked::time_point laidOut;
  firstFrame(*edit, laidOut);
  if (engine && !justOpened) bench::runUntil([&] { return controller.isComplete(); });
  return edit;
}

void BM_OpenPageView(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool engine = state.range(1) != 0;
  const auto blocks = bench::mixedPage(n);
  const QString plain = bench::plainTextOf(blocks);
  const std::string size = std::to_string(n);
  for (auto _ : state) {
    const auto start = Clocked::now();
    Clocked::time_point laidOut;
    if (engine) {
      EditorController controller("page", EditorHost{}, world->clock);
      controller.load(blocks);
      const auto loaded = Clocked::now();
      auto view = std::make_unique<PageEditorView>(controller, PageEditorConfig{}, titledCallbacks());
      const auto built = Clocked::now();
      firstFrame(*view, laidOut);
      const auto painted = Clocked::now();
      world->totals.add("open " + size + " first frame", true, painted - start);
      world->totals.add("open " + size + " layout", true, laidOut - built);
      world->totals.add("open " + size + " paint", true, painted - laidOut);
      state.counters["load_ms"] = std::chrono::duration<double, std::milli>(loaded - start).count();
      state.counters["build_ms"] = std::chrono::duration<double, std::milli>(built - loaded).count();
      state.counters["layout_ms"] = std::chrono::duration<double, std::milli>(laidOut - built).count();
      state.counters["paint_ms"] = std::chrono::duration<double, std::milli>(painted - laidOut).count();
      state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    } else {
      QTextEdit edit;
      edit.setPlainText(plain);
      const auto built = Clocked::now();
      firstFrame(edit, laidOut);
      const auto painted = Clocked::now();
      world->totals.add("open " + size + " first frame", false, painted - start);
      world->totals.add("open " + size + " layout", false, laidOut - built);
      world->totals.add("open " + size + " paint", false, painted - laidOut);
      state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    }
  }
}
BENCHMARK(BM_OpenPageView)->ArgsProduct({{5000}, {1, 0}})->UseManualTime()->Unit(benchmark::kMillisecond);

void typeKey(QWidget& target, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(&target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(&target, &release);
}

// Out of line, so that a profiler (valgrind --toggle-collect) can count the
// keystroke alone: the key, the repainted frame, and what the event loop
// runs for it at once after (work put off to the next turn is the
// keystroke's too).
[[gnu::noinline]] void typeAndPaint(QTextEdit& edit, int key = Qt::Key_X) {
  typeKey(edit, key, key == Qt::Key_X ? QStringLiteral("x") : QStringLiteral("\r"));
  edit.viewport()->repaint();
  QCoreApplication::processEvents();
}

[[gnu::noinline]] void scrollFrame(QTextEdit& edit, int value) {
  // What the event loop runs between two frames (the layout's background
  // steps, its size reports) delays the next one: it is part of it.
  QCoreApplication::processEvents();
  edit.verticalScrollBar()->setValue(value);
  edit.viewport()->repaint();
}

// range(1): 0 bare, 1 the view, 2 the view with the table of contents.
void BM_ViewKeystroke(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool engine = state.range(1) != 0;
  const bool withToc = state.range(1) == 2;
  const auto blocks = bench::mixedPage(n);
  EditorController controller("page", EditorHost{}, world->clock);
  controller.load(blocks);
  const auto edit = shownEdit(engine, controller, blocks);
  std::unique_ptr<TocPanel> toc;
  if (withToc) toc = std::make_unique<TocPanel>(controller, static_cast<PageEditorView&>(*edit));
  // A keystroke on a page that has been open a while: its layout has reached
  // the end, so no background layout step lands in a timed keystroke.
  bench::runUntil([&] { return bench::laidOutToTheEnd(*edit->document()); });
  QTextCursor cursor(edit->document()->findBlockByNumber(n / 2));
  cursor.setPosition(cursor.block().position() + 3);
  edit->setTextCursor(cursor);
  edit->ensureCursorVisible();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    const auto start = Clocked::now();
    typeAndPaint(*edit);
    const auto end = Clocked::now();
    // The bare keystroke is the baseline of both engine rows.
    if (!engine || withToc) world->totals.add("keystroke with toc " + std::to_string(n), engine, end - start);
    if (!withToc) world->totals.add("keystroke " + std::to_string(n), engine, end - start);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    typeKey(*edit, Qt::Key_Backspace, QString());  // the block keeps its size
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_ViewKeystroke)->ArgsProduct({{50, 5000, 20000}, {2, 1, 0}})->UseManualTime()->Unit(benchmark::kMicrosecond);

// range(1): 0 a letter, 1 Enter (a new block among those built so far).
void BM_FirstKeystroke(benchmark::State& state) {
  const bool engine = state.range(0) != 0;
  const bool enter = state.range(1) != 0;
  const auto blocks = bench::mixedPage(5000);
  for (auto _ : state) {
    EditorController controller("page", EditorHost{}, world->clock);
    controller.load(blocks);
    const auto edit = shownEdit(engine, controller, blocks, true);
    QTextCursor cursor(edit->document()->findBlockByNumber(20));
    cursor.setPosition(cursor.block().position() + 3);
    edit->setTextCursor(cursor);
    const auto start = Clocked::now();
    typeAndPaint(*edit, enter ? Qt::Key_Return : Qt::Key_X);
    const auto end = Clocked::now();
    world->totals.add(enter ? "first Enter 5000" : "first keystroke 5000", engine, end - start);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
BENCHMARK(BM_FirstKeystroke)->ArgsProduct({{1, 0}, {0, 1}})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void pressUndo(QWidget& target, bool redo) {
  const Qt::KeyboardModifiers modifiers = redo ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, modifiers, redo ? QStringLiteral("Z") : QStringLiteral("z"));
  QCoreApplication::sendEvent(&target, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Z, modifiers);
  QCoreApplication::sendEvent(&target, &release);
}

[[gnu::noinline]] void undoAndPaint(QTextEdit& edit) {
  pressUndo(edit, false);
  edit.viewport()->repaint();
  QCoreApplication::processEvents();
}

void BM_UndoOneWord(benchmark::State& state) {
  const bool engine = state.range(0) != 0;
  const auto blocks = bench::mixedPage(5000);
  EditorController controller("page", EditorHost{}, world->clock);
  controller.load(blocks);
  const auto edit = shownEdit(engine, controller, blocks);
  bench::runUntil([&] { return bench::laidOutToTheEnd(*edit->document()); });
  QTextCursor cursor(edit->document()->findBlockByNumber(2500));
  cursor.setPosition(cursor.block().position() + 3);
  edit->setTextCursor(cursor);
  edit->ensureCursorVisible();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    // One word typed is one undo step in both editors.
    for (const QChar c : QStringLiteral("qzxv")) typeKey(*edit, Qt::Key_A, QString(c));
    QCoreApplication::processEvents();
    const auto start = Clocked::now();
    undoAndPaint(*edit);
    const auto end = Clocked::now();
    world->totals.add("undo one word 5000", engine, end - start);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  if (edit->document()->findBlockByNumber(2500).text().contains(QStringLiteral("qzxv"))) {
    state.SkipWithError("the undo did not take the word out");
  }
}
BENCHMARK(BM_UndoOneWord)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

// The view in a page body with the table of contents over its top right
// corner, as the page screen places them, shown with its first frame.
struct PageWithToc {
  QWidget body;
  PageEditorView* view = nullptr;
  TocPanel* toc = nullptr;

  explicit PageWithToc(EditorController& controller) {
    view = new PageEditorView(controller, PageEditorConfig{}, titledCallbacks(), {}, &body);
    toc = new TocPanel(controller, *view, &body);
    body.resize(kWidth, kHeight);
    view->setGeometry(body.rect());
    toc->setAvailableHeight(kHeight - TocPanel::kTop - TocPanel::kRight);
    toc->resize(toc->sizeHint());
    toc->move(kWidth - view->verticalScrollBar()->sizeHint().width() - TocPanel::kRight - toc->width(),
              TocPanel::kTop);
    toc->raise();
    body.show();
    QCoreApplication::processEvents();
    view->viewport()->repaint();
    bench::runUntil([&] { return controller.isComplete(); });
  }
};

// range(0): 0 bare, 1 the view, 2 the view with the table of contents.
void BM_ScrollPaint(benchmark::State& state) {
  const bool engine = state.range(0) != 0;
  const bool withToc = state.range(0) == 2;
  const auto blocks = bench::mixedPage(5000);
  EditorController controller("page", EditorHost{}, world->clock);
  controller.load(blocks);
  std::unique_ptr<QTextEdit> alone;
  std::unique_ptr<PageWithToc> page;
  if (withToc) {
    page = std::make_unique<PageWithToc>(controller);
  } else {
    alone = shownEdit(engine, controller, blocks);
  }
  QTextEdit* edit = withToc ? page->view : alone.get();
  double slowest = 0;
  double slowestLaidOut = 0;  // after the first pass has laid the whole page out
  int pass = 0;
  for (auto _ : state) {
    QScrollBar* bar = edit->verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    const auto start = Clocked::now();
    int frames = 0;
    for (int value = 0; value <= bar->maximum(); value += kHeight) {
      const auto frameStart = Clocked::now();
      scrollFrame(*edit, value);
      const double frame = std::chrono::duration<double, std::milli>(Clocked::now() - frameStart).count();
      slowest = std::max(slowest, frame);
      if (pass > 0) slowestLaidOut = std::max(slowestLaidOut, frame);
      ++frames;
    }
    const auto end = Clocked::now();
    // The bare frame is the baseline of both engine rows.
    if (!engine || withToc) world->totals.add("scroll frame with toc 5000", engine, (end - start) / std::max(1, frames));
    if (!withToc) world->totals.add("scroll frame 5000", engine, (end - start) / std::max(1, frames));
    ++pass;
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["max_frame_ms"] = slowest;
  state.counters["max_laid_out_frame_ms"] = slowestLaidOut;
}
BENCHMARK(BM_ScrollPaint)->Arg(2)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return vellumo::bench::runWithTotals(argc, argv, "View against bare QTextEdit, mean per run:", [] {
    world = std::make_unique<World>();
    return &world->totals;
  }, [] { world.reset(); });
}
