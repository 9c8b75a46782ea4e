// A large paste at the end of a 5,000-block page shown in the page view:
// 1, 5 and 20 MB of mixed Markdown, and one 8 MB line full of spans. Each
// case is measured these ways in the same run:
// - engine: the whole paste as the program makes it: the text read into
//   blocks a part at a time on the feed's thread (MarkdownFeed) while the
//   controller lands the parts read at the caret over turns of the event
//   loop, until the last block is laid out;
// - import: `MarkdownImporter::parse` of the same text alone;
// - cursor: the same blocks inserted by bare QTextCursor calls (one edit
//   block), each run's text with its marks, link and highlight as a bare
//   character format, at the end of a bare QTextEdit holding the same page,
//   until laid out;
// - cursor without undo: the same with the document's undo history off
//   (QTextDocument::setUndoRedoEnabled(false)): what that setting takes off
//   the bare level;
// - document alone: the same insertion into a bare QTextDocument that no
//   view lays out: what the document keeps per block before any layout
//   (part of the work only);
// - document alone without undo: the same with the document's undo history
//   off: what the document's text, blocks and formats alone hold, the least
//   any editor keeping the page in one QTextDocument can hold for them
//   (part of the work only).
// Counters: the longest turn of the event loop meanwhile and the 95th
// percentile of the turns (for the engine, the first part, which lands
// inside the paste call, counts as a turn; turns that find nothing to do are
// left out, as they would pull the percentile down),
// the longest time between two paints of the window from the paste's start
// to its end (the bare insertion paints once, after it), and for the
// engine the same from the paste call on (before it the feed reads what the
// paste begins with while the window has nothing new to paint), and the
// memory above what the process held before, each as MB and as a multiple
// of the text's UTF-8 size: the peak and the settled (once the paste is done
// and the event loop idle) of the resident size (the kernel's high-water
// mark; settled after the allocator gave back its free pages) and of the
// heap (the bytes malloc holds, counted by heap_counter.cpp), and the
// number of blocks. The end prints each case against the baselines, the
// settled heap per block, and the 20 MB figures against the 1 MB ones. The
// program itself refuses a paste longer than SystemClipboard::kMaxPasteLength;
// the 20 MB case measures the same insertion path beyond it. (The bare
// insertion of 20 MB takes Qt's layout many minutes; leave it out with
// --benchmark_filter=-BM_Paste/2/[234].)
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "editor/engine/editor_controller.h"
#include "model/blocks/block_text.h"
#include "model/blocks/inline_content.h"
#include "model/blocks/inline_run.h"
#include "editor/input/markdown_feed.h"
#include "editor/input/markdown_importer.h"
#include "editor/input/system_clipboard.h"
#include "editor/ui/page_editor_view.h"
#include "heap_counter.h"
#include "markdown_text.h"
#include "mixed_page.h"

namespace {

using namespace vellumo;
using bench::Elapsed;
using Clocked = std::chrono::steady_clock;

constexpr int kWidth = 760;
constexpr int kHeight = 900;
constexpr int kPageBlocks = 5000;
constexpr qsizetype kMiB = qsizetype(1) << 20;

struct World {
  SystemClock& clock = SystemClock::instance();
  std::vector<Block> page = bench::mixedPage(kPageBlocks);
};
std::unique_ptr<World> world;

enum Way { engine, import, cursor, cursorNoUndo, documentAlone, documentAloneNoUndo };
const char* const kWayNames[] = {"engine",         "import",         "cursor", "cursor without undo",
                                  "document alone", "document, no undo"};
constexpr int kWays = 6;

struct Figures {
  double ms = 0;
  double longestTurnMs = 0;
  double p95TurnMs = 0;
  double longestPaintGapMs = 0;
  double longestPaintGapFromCallMs = 0;  // the engine's, from the paste call on
  double firstPartMs = 0;  // the engine's first part, landed inside the paste call
  double peakMb = 0;  // resident
  double peakHeapMb = 0;
  double settledMb = 0;  // resident
  double settledHeapMb = 0;
  double textMb = 0;  // the text's UTF-8 size
  std::size_t blocks = 0;
};
std::map<std::string, std::map<Way, Figures>> figures;  // case -> way -> last run

QString caseText(int kind) {
  switch (kind) {
    case 0: return bench::markdownDocument(1 * kMiB);
    case 1: return bench::markdownDocument(5 * kMiB);
    case 2: return bench::markdownDocument(20 * kMiB);
    default: return QStringLiteral("# One long line\n") + bench::spannedLine(8 * kMiB / 12, 8 * kMiB);
  }
}
const char* const kCaseNames[] = {"1 MB Markdown", "5 MB Markdown", "20 MB Markdown", "8 MB line"};

long statusKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLong();
  }
  return 0;
}

// The memory taken from now on: the resident size (the kernel's high-water
// mark, reset) and the heap (heap_counter.cpp), at the peak and settled.
class MemoryWatch {
 public:
  MemoryWatch() {
    malloc_trim(0);
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly)) reset.write("5");
    residentBefore_ = statusKb("VmRSS:");
    heapBefore_ = bench::heapBytes();
    bench::resetHeapPeak();
  }
  // The peaks so far, and the settled figures once the event loop has been
  // idle a while: what the work keeps.
  void settle(Figures& out) const {
    out.peakMb = double(statusKb("VmHWM:") - residentBefore_) / 1024.0;
    out.peakHeapMb = double(bench::heapPeakBytes() - heapBefore_) / double(kMiB);
    const auto idleUntil = Clocked::now() + std::chrono::milliseconds(300);
    while (Clocked::now() < idleUntil) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    malloc_trim(0);
    out.settledMb = double(statusKb("VmRSS:") - residentBefore_) / 1024.0;
    out.settledHeapMb = double(bench::heapBytes() - heapBefore_) / double(kMiB);
  }

 private:
  long residentBefore_ = 0;
  std::int64_t heapBefore_ = 0;
};

// The longest time between two paints of a widget, from its start on.
class PaintGaps final : public QObject {
 public:
  explicit PaintGaps(QWidget& widget) : widget_(&widget) { widget.installEventFilter(this); }
  ~PaintGaps() override { widget_->removeEventFilter(this); }
  // The gap still open at the end counts too.
  double longestMs() const { return std::max(longest_, Elapsed(Clocked::now() - last_)).count(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::Paint) {
      const auto now = Clocked::now();
      longest_ = std::max(longest_, Elapsed(now - last_));
      last_ = now;
    }
    return false;
  }

 private:
  QWidget* widget_;
  Clocked::time_point last_ = Clocked::now();
  Elapsed longest_{0};
};

// Sets `flag` once the feed has read what a paste begins with, as the
// program's clipboard waits for it before the paste starts.
QCoro::Task<void> markStarted(MarkdownFeed& feed, bool& flag) {
  auto starting = feed.started();
  co_await std::move(starting);
  flag = true;
}

// The turns of the event loop while something runs, as runUntil takes
// them, each timed.
class Turns {
 public:
  void add(Elapsed turn) {
    if (turn.count() >= kIdleMs) turns_.push_back(turn.count());
  }
  void runUntil(const std::function<bool()>& done) {
    while (!done()) {
      const auto start = Clocked::now();
      QCoreApplication::processEvents();
      add(Clocked::now() - start);
    }
  }
  double longestMs() const { return turns_.empty() ? 0 : *std::max_element(turns_.begin(), turns_.end()); }
  double p95Ms() const {
    if (turns_.empty()) return 0;
    std::vector<double> sorted = turns_;
    const auto at = sorted.begin() + std::ptrdiff_t((sorted.size() - 1) * 95 / 100);
    std::nth_element(sorted.begin(), at, sorted.end());
    return *at;
  }

 private:
  // A turn shorter than this did nothing of the paste's (a timer not due).
  static constexpr double kIdleMs = 0.5;
  std::vector<double> turns_;
};

bool laidOut(const QTextDocument& document) {
  const QTextBlock last = document.lastBlock();
  return last.layout() != nullptr && last.layout()->lineCount() > 0;
}

void placeAtEnd(QTextEdit& edit) {
  QTextCursor end(edit.document());
  end.movePosition(QTextCursor::End);
  edit.setTextCursor(end);
}

void show(QTextEdit& edit, const std::function<bool()>& built = [] { return true; }) {
  edit.resize(kWidth, kHeight);
  edit.show();
  bench::runUntil([&] { return built() && laidOut(*edit.document()); });
  placeAtEnd(edit);
  QCoreApplication::processEvents();
}

Figures pasteWithEngine(const QString& text) {
  EditorController controller("page", EditorHost{}, world->clock);
  controller.load(world->page);
  PageEditorView view(controller, PageEditorConfig{}, PageEditorCallbacks{});
  show(view, [&] { return controller.isComplete(); });
  Figures out;
  const int before = controller.document().nodeCount();
  const MemoryWatch memory;
  const auto start = Clocked::now();
  const PaintGaps gaps(*view.viewport());
  auto feed = std::make_unique<MarkdownFeed>(text);
  bool started = false;
  auto starting = markStarted(*feed, started);
  Turns turns;
  turns.runUntil([&] { return started; });
  const auto pasted = Clocked::now();
  const PaintGaps gapsFromCall(*view.viewport());
  controller.insertFeed(std::move(feed));
  out.firstPartMs = Elapsed(Clocked::now() - pasted).count();
  turns.add(Clocked::now() - pasted);
  turns.runUntil([&] { return !controller.isPasting() && laidOut(controller.document().document()); });
  out.ms = Elapsed(Clocked::now() - start).count();
  out.longestTurnMs = turns.longestMs();
  out.p95TurnMs = turns.p95Ms();
  out.longestPaintGapMs = gaps.longestMs();
  out.longestPaintGapFromCallMs = gapsFromCall.longestMs();
  memory.settle(out);
  out.blocks = std::size_t(controller.document().nodeCount() - before);  // the blocks the paste added
  return out;
}

Figures parseAlone(const QString& text) {
  Figures out;
  const MemoryWatch memory;
  const auto start = Clocked::now();
  const auto specs = MarkdownImporter::parse(text);
  out.ms = Elapsed(Clocked::now() - start).count();
  out.longestTurnMs = out.ms;
  out.p95TurnMs = out.ms;
  memory.settle(out);  // the blocks read, still held
  out.blocks = specs.size();
  return out;
}

// A run's marks, link and highlight as a bare character format: what a
// bare QTextEdit holding the same styled text keeps for each run.
QTextCharFormat bareFormatOf(const TextRun& run) {
  QTextCharFormat format;
  if (run.hasMark(TextMark::bold)) format.setFontWeight(QFont::Bold);
  if (run.hasMark(TextMark::italic)) format.setFontItalic(true);
  if (run.hasMark(TextMark::underline)) format.setFontUnderline(true);
  if (run.hasMark(TextMark::strike)) format.setFontStrikeOut(true);
  if (run.hasMark(TextMark::code)) format.setFontFixedPitch(true);
  if (run.highlight()) format.setBackground(QColor(QString::fromStdString(*run.highlight())));
  if (run.link()) {
    format.setAnchor(true);
    format.setAnchorHref(QString::fromStdString(*run.link()));
  }
  return format;
}

// One pasted block for the bare insertion: its runs' texts and formats.
struct BareBlock {
  std::vector<std::pair<QString, QTextCharFormat>> runs;
};

// The bare blocks of `text`, built before the measured insertion starts.
std::vector<BareBlock> bareBlocksOf(const QString& text) {
  const auto specs = MarkdownImporter::parse(text);
  std::vector<BareBlock> blocks;
  blocks.reserve(specs.size());
  for (const auto& spec : specs) {
    BareBlock block;
    for (const auto& run : spec.text.runs()) {
      if (const auto* textRun = std::get_if<TextRun>(&run)) {
        block.runs.emplace_back(QString::fromStdString(textRun->text()), bareFormatOf(*textRun));
      } else {
        block.runs.emplace_back(QString::fromStdString(InlineContent::toPlainText(BlockText({run}))), QTextCharFormat());
      }
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

void insertBare(QTextCursor& at, const std::vector<BareBlock>& blocks) {
  at.beginEditBlock();
  for (const auto& block : blocks) {
    at.insertBlock();
    for (const auto& [runText, format] : block.runs) at.insertText(runText, format);
  }
  at.endEditBlock();
}

// The bare insertion at the end of a shown QTextEdit, with or without the
// document's undo history, until laid out and painted.
Figures insertWithCursor(const QString& text, bool undo) {
  const std::vector<BareBlock> blocks = bareBlocksOf(text);
  QTextEdit edit;
  edit.setPlainText(bench::plainTextOf(world->page));
  show(edit);
  edit.document()->setUndoRedoEnabled(undo);
  Figures out;
  const MemoryWatch memory;
  const auto start = Clocked::now();
  const PaintGaps gaps(*edit.viewport());
  QTextCursor at = edit.textCursor();
  insertBare(at, blocks);
  edit.setTextCursor(at);
  Turns turns;
  turns.add(Clocked::now() - start);
  turns.runUntil([&] { return laidOut(*edit.document()); });
  const auto painting = Clocked::now();
  QCoreApplication::processEvents();  // its paint
  turns.add(Clocked::now() - painting);
  out.ms = Elapsed(Clocked::now() - start).count();
  out.longestTurnMs = turns.longestMs();
  out.p95TurnMs = turns.p95Ms();
  out.longestPaintGapMs = gaps.longestMs();
  memory.settle(out);
  out.blocks = blocks.size();
  return out;
}

// The same insertion into a document no view lays out (the model alone),
// with or without its undo history.
Figures insertIntoDocument(const QString& text, bool undo) {
  const std::vector<BareBlock> blocks = bareBlocksOf(text);
  QTextDocument document;
  document.setPlainText(bench::plainTextOf(world->page));
  document.setUndoRedoEnabled(undo);
  Figures out;
  const MemoryWatch memory;
  const auto start = Clocked::now();
  QTextCursor at(&document);
  at.movePosition(QTextCursor::End);
  insertBare(at, blocks);
  out.ms = Elapsed(Clocked::now() - start).count();
  out.longestTurnMs = out.ms;
  out.p95TurnMs = out.ms;
  memory.settle(out);
  out.blocks = blocks.size();
  return out;
}

Figures measure(Way way, const QString& text) {
  switch (way) {
    case engine: return pasteWithEngine(text);
    case import: return parseAlone(text);
    case cursor: return insertWithCursor(text, true);
    case cursorNoUndo: return insertWithCursor(text, false);
    case documentAlone: return insertIntoDocument(text, true);
    case documentAloneNoUndo: return insertIntoDocument(text, false);
  }
  return {};
}

void BM_Paste(benchmark::State& state) {
  const int kind = int(state.range(0));
  const Way way = Way(state.range(1));
  const QString text = caseText(kind);
  const double textMb = double(text.toUtf8().size()) / double(kMiB);
  Figures last;
  for (auto _ : state) {
    last = measure(way, text);
    state.SetIterationTime(last.ms / 1000.0);
  }
  last.textMb = textMb;
  const bool shown = way == engine || way == cursor || way == cursorNoUndo;
  state.counters["longest_turn_ms"] = last.longestTurnMs;
  if (shown) state.counters["p95_turn_ms"] = last.p95TurnMs;
  if (shown) state.counters["paint_gap_ms"] = last.longestPaintGapMs;
  if (way == engine) state.counters["first_part_ms"] = last.firstPartMs;
  if (way == engine) state.counters["paint_gap_from_call_ms"] = last.longestPaintGapFromCallMs;
  state.counters["peak_mb"] = last.peakMb;
  state.counters["peak_per_text"] = last.peakMb / textMb;
  state.counters["settled_per_text"] = last.settledMb / textMb;
  state.counters["heap_peak_per_text"] = last.peakHeapMb / textMb;
  state.counters["heap_settled_per_text"] = last.settledHeapMb / textMb;
  state.counters["blocks"] = double(last.blocks);
  state.SetLabel(std::string(kCaseNames[kind]) + ", " + kWayNames[way]);
  figures[kCaseNames[kind]][way] = last;
}
BENCHMARK(BM_Paste)
    ->ArgsProduct({{0, 1, 2, 3}, {engine, import, cursor, cursorNoUndo, documentAlone, documentAloneNoUndo}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Memory as "peak/settled MB = peak/settled x text", resident and heap.
std::string memoryOf(const Figures& f) {
  char line[200];
  std::snprintf(line, sizeof line, "resident %.1f/%.1f MB = %.1fx/%.1fx, heap %.1f/%.1f MB = %.1fx/%.1fx text",
                f.peakMb, f.settledMb, f.peakMb / f.textMb, f.settledMb / f.textMb, f.peakHeapMb, f.settledHeapMb,
                f.peakHeapMb / f.textMb, f.settledHeapMb / f.textMb);
  return line;
}

void printFigures() {
  std::printf("Paste at the end of a %d-block page (one run each; memory peak/settled):\n", kPageBlocks);
  for (const auto& [name, byWay] : figures) {
    std::printf("  %s, %.1f MB of text:\n", name.c_str(), byWay.begin()->second.textMb);
    for (const auto& [way, f] : byWay) {
      std::printf("    %-19s %7zu blocks %9.1f ms (turn %6.1f ms, p95 %6.1f ms, paint gap %6.1f ms", kWayNames[way],
                  f.blocks, f.ms, f.longestTurnMs, f.p95TurnMs, f.longestPaintGapMs);
      if (way == engine) std::printf(", from the call %6.1f ms", f.longestPaintGapFromCallMs);
      std::printf(")\n    %-19s %s; settled heap %.0f bytes a block\n", "", memoryOf(f).c_str(),
                  f.blocks > 0 ? f.settledHeapMb * double(kMiB) / double(f.blocks) : 0.0);
    }
    const auto e = byWay.find(engine);
    const auto c = byWay.find(cursor);
    if (e != byWay.end() && c != byWay.end()) {
      // What the page's own records add to what the bare document holds.
      std::printf("    engine / cursor: time %.2f, resident peak %.2f, heap peak %.2f, heap settled %.2f; heap peak above "
                  "the bare document's %.1f MB = %.1fx text\n",
                  e->second.ms / c->second.ms, e->second.peakMb / c->second.peakMb,
                  e->second.peakHeapMb / c->second.peakHeapMb, e->second.settledHeapMb / c->second.settledHeapMb,
                  e->second.peakHeapMb - c->second.peakHeapMb,
                  (e->second.peakHeapMb - c->second.peakHeapMb) / e->second.textMb);
    }
  }
  const auto small = figures.find(kCaseNames[0]);
  const auto large = figures.find(kCaseNames[2]);
  if (small != figures.end() && large != figures.end()) {
    std::printf("  20 MB against 1 MB:");
    for (int way = 0; way < kWays; ++way) {
      const auto s = small->second.find(Way(way));
      const auto l = large->second.find(Way(way));
      if (s != small->second.end() && l != large->second.end()) {
        std::printf(" %s %.1fx (blocks %.1fx)", kWayNames[way], l->second.ms / s->second.ms,
                    double(l->second.blocks) / double(std::max<std::size_t>(s->second.blocks, 1)));
      }
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  world = std::make_unique<World>();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printFigures();
  world.reset();
  return 0;
}
