// The page screen over a real database against a bare QTextEdit in the same
// run: a 5,000-block page with a cover picture and an icon, from asking the
// open-editor cache for it to its first screen painted. The open is split
// into load (the blocks read on the database worker, decoded, and the
// document built), build (the screen with its header and editor), layout
// (the event loop's first pass once the screen is shown) and paint (the
// first frame). Bare: the same rows read on a plain connection, the same
// text given to a QTextEdit by setPlainText, shown, the same pass and frame.
// "complete": with the event loop running on after the first frame, until
// the whole page is in the document and laid out to its end (for both), with
// the slowest turn of the engine's loop meanwhile.
//
// VELLUMO_BENCH_BLOCKS (default 5000) sets the size of the page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTextEdit>
#include <QTextLayout>

#include <chrono>
#include <functional>
#include <memory>

#include "editor/engine/open_editor_cache.h"
#include "pages/page_view_controller.h"
#include "pages/page_title_saver.h"
#include "pages/ui/page_screen.h"
#include "platform/timer_source.h"
#include "store/engine/sql_session.h"
#include "store/pages/rename_page.h"

#include "stored_mixed_page.h"

namespace {

using namespace vellumo;
using bench::finish;
using bench::laidOutToTheEnd;
using bench::runUntil;
using Clocked = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kWidth = 1000;
constexpr int kHeight = 900;
constexpr const char* kCoverUid = "coverpicture";

int pageBlocks() { return bench::sizeFromEnv("VELLUMO_BENCH_BLOCKS", 5000, 50); }

QImage coverPicture() {
  QImage image(1600, 400, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 1600, 400);
  gradient.setColorAt(0, QColor(40, 90, 160));
  gradient.setColorAt(1, QColor(220, 170, 80));
  painter.fillRect(image.rect(), gradient);
  return image;
}

struct World {
  bench::StoredMixedPage stored{"vellumo-bench-page-screen",
                                NewPage{.title = "A long page", .icon = std::string("emoji:\U0001F4D6")}, pageBlocks()};
  std::unique_ptr<RenamePage> rename;
  std::unique_ptr<OpenEditorCache> cache;
  std::unique_ptr<PageViewController> holder;
  std::unique_ptr<PageTitleSaver> titleSaver;
  QImage cover = coverPicture();
  Page& page = stored.page;
  bench::EngineBareTotals totals;

  World() {
    page.cover = "att:" + std::string(kCoverUid);
    finish(stored.db->run([uid = page.uid, cover = *page.cover](SqlSession& s) {
      s.execute("UPDATE pages SET cover = ? WHERE uid = ?", {cover, uid});
    }));
    rename = std::make_unique<RenamePage>(*stored.pages, *stored.unitOfWork);
    OpenEditorCache::Services services;
    services.blocksOf = [this](std::string pageUid) { return stored.reader->blocksOf(std::move(pageUid)); };
    services.save = [this](BlockChanges changes) -> QCoro::Task<void> {
      auto saving = stored.saver->call(std::move(changes));
      co_await std::move(saving);
    };
    cache = std::make_unique<OpenEditorCache>(std::move(services), SystemClock::instance(), QtTimerSource::instance());
    holder = std::make_unique<PageViewController>(page, *rename, *stored.reader);
    titleSaver = std::make_unique<PageTitleSaver>(QtTimerSource::instance(), *holder, *rename, page.uid);
  }
  ~World() {
    finish(cache->closeAll());
    titleSaver.reset();
    holder.reset();
    cache.reset();
  }
};
std::unique_ptr<World> world;

struct Split {
  Clocked::time_point start, loaded, built, laidOut, painted, complete;
};

Ms slowestTurn{0};

void record(benchmark::State& state, bool engine, const Split& s) {
  const std::string size = std::to_string(pageBlocks());
  auto& totals = world->totals;
  totals.add("screen " + size + " load", engine, s.loaded - s.start);
  totals.add("screen " + size + " build", engine, s.built - s.loaded);
  totals.add("screen " + size + " layout", engine, s.laidOut - s.built);
  totals.add("screen " + size + " paint", engine, s.painted - s.laidOut);
  totals.add("screen " + size + " first screen", engine, s.painted - s.start);
  totals.add("screen " + size + " complete", engine, s.complete - s.start);
  state.counters["load_ms"] = Ms(s.loaded - s.start).count();
  state.counters["build_ms"] = Ms(s.built - s.loaded).count();
  state.counters["layout_ms"] = Ms(s.laidOut - s.built).count();
  state.counters["paint_ms"] = Ms(s.painted - s.laidOut).count();
  state.SetIterationTime(std::chrono::duration<double>(s.painted - s.start).count());
}


// The engine's steps stay out of line, so that a profiler (valgrind
// --toggle-collect) can count each alone.
[[gnu::noinline]] std::shared_ptr<OpenEditor> loadPage() { return finish(world->cache->open(world->page.uid)); }

[[gnu::noinline]] std::unique_ptr<PageScreen> buildScreen(OpenEditor& editor) {
  PageScreenParts parts{
      .controller = *editor.controller, .saveQueue = editor.saveQueue.get(), .titleSaver = *world->titleSaver};
  parts.loadCover = [](const std::string&, std::function<void(QImage)> loaded) { loaded(world->cover); };
  return std::make_unique<PageScreen>(world->page, std::move(parts));
}

[[gnu::noinline]] void layOut(QWidget& widget) {
  widget.resize(kWidth, kHeight);
  widget.show();
  QCoreApplication::processEvents();
}

[[gnu::noinline]] void paint(QWidget& widget) { widget.repaint(); }

void BM_OpenPageScreen(benchmark::State& state) {
  const bool engine = state.range(0) != 0;
  for (auto _ : state) {
    Split s;
    s.start = Clocked::now();
    if (engine) {
      const std::shared_ptr<OpenEditor> editor = loadPage();
      s.loaded = Clocked::now();
      auto screen = buildScreen(*editor);
      s.built = Clocked::now();
      layOut(*screen);
      s.laidOut = Clocked::now();
      paint(*screen);
      s.painted = Clocked::now();
      EditorController& controller = *editor->controller;
      runUntil([&] { return controller.isComplete() && laidOutToTheEnd(controller.document().document()); },
               &slowestTurn);
      s.complete = Clocked::now();
      record(state, true, s);
      screen.reset();
      finish(world->cache->closeAll());
    } else {
      benchmark::DoNotOptimize(world->stored.bareRead());
      s.loaded = Clocked::now();
      QTextEdit edit;
      edit.setPlainText(world->stored.plain);
      s.built = Clocked::now();
      layOut(edit);
      s.laidOut = Clocked::now();
      paint(edit);
      s.painted = Clocked::now();
      runUntil([&] { return laidOutToTheEnd(*edit.document()); });
      s.complete = Clocked::now();
      record(state, false, s);
    }
  }
}
BENCHMARK(BM_OpenPageScreen)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return vellumo::bench::runWithTotals(argc, argv, "Page screen against bare QTextEdit, mean per run:", [] {
    world = std::make_unique<World>();
    return &world->totals;
  }, [] {
    std::printf("  slowest turn while the page is built: %.3f ms\n", slowestTurn.count());
    world.reset();
  });
}
