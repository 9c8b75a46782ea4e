// Opening the sidebar over 10,000 pages with 300 expanded parents, to its
// first paint: a new tree state holder loads the stored expansion and
// watches its queries, the sidebar view is built over it, and the window is
// painted once the tree rows are there. The bare baseline of the same run
// reads the same rows with the same SELECT on a plain connection and paints
// them in a QListView over a plain string model of the same size. The
// ratio ours / bare of the same run is printed at the end.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStringListModel>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <set>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_theme.h"
#include "pages/sidebar_tree_controller.h"
#include "pages/ui/sidebar_tree.h"
#include "support/fake_preference_store.h"
#include "tree_world.h"

namespace {

using namespace vellumo;
using bench::TreeWorld;

constexpr int kSidebarWidth = 280, kSidebarHeight = 800;

struct PaintWorld : TreeWorld {
  testing::FakePreferenceStore prefs;
  int visibleRows = 0;

  PaintWorld() : TreeWorld("vellumo-bench-sidebar-paint") {
    std::set<std::string> expanded;
    for (long i = 0; i < bench::kTreeExpanded; ++i) expanded.insert(bench::treeUid(i));
    prefs.values[SidebarTreeController::kExpandedKey] = SidebarTreeController::encodeExpanded(expanded);
  }
};

std::unique_ptr<PaintWorld> thePaintWorld;
bench::EngineBareTotals paintTotals;
// Where the sidebar's time goes: until its tree rows are there (the stored
// expansion, the query on the database worker and the view's rebuild on
// the state), and the window's show and paint after that.
double rowsMs = 0, paintMs = 0;
int splits = 0;

SidebarTexts benchTexts() {
  SidebarTexts t;
  t.search = "Search";
  t.create = "Create";
  t.pinned = "Pinned";
  t.pages = "Pages";
  t.recent = "Recent";
  t.seeAll = "See all";
  t.empty = "No pages yet";
  t.map = "Map";
  t.trash = "Trash";
  t.archived = "Archived";
  t.label = "Sidebar";
  t.untitled = "Untitled";
  t.entryCount = [](std::int64_t n) { return QString::number(n); };
  return t;
}

// A window of the sidebar's size in the light theme.
std::unique_ptr<QWidget> sidebarWindow() {
  auto window = std::make_unique<QWidget>();
  kits::AppTheme::provide(window.get(), kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  window->resize(kSidebarWidth, kSidebarHeight);
  return window;
}

void paintOnce(QWidget& window, QImage& image) {
  window.show();
  QCoreApplication::processEvents();
  QPainter painter(&image);
  window.render(&painter);
}

void openSidebar(PaintWorld& w, QImage& image) {
  const auto start = std::chrono::steady_clock::now();
  SidebarTreeController controller(*w.db, w.prefs);
  std::unique_ptr<QWidget> window = sidebarWindow();
  auto* view = new SidebarTree(controller, benchTexts(), {}, nullptr, window.get());
  window->layout()->addWidget(view);
  bench::finish(controller.send(SidebarLoadRequested{}));
  while (controller.state().status != SidebarStatus::ready) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  const auto rows = std::chrono::steady_clock::now();
  paintOnce(*window, image);
  rowsMs += bench::Elapsed(rows - start).count();
  paintMs += bench::Elapsed(std::chrono::steady_clock::now() - rows).count();
  ++splits;
  w.visibleRows = int(controller.state().rows->size());
  window.reset();
  controller.close();
}

// The same rows read with the same SELECT and shown as plain titles.
void openBareList(PaintWorld& w, QImage& image) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(w.bare->handle(), w.sql.c_str(), -1, &statement, nullptr);
  for (std::size_t i = 0; i < w.args.size(); ++i) {
    sqlite3_bind_text(statement, int(i + 1), std::get<std::string>(w.args[i]).c_str(), -1, SQLITE_TRANSIENT);
  }
  const int titleColumn = [&] {
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
      if (std::string(sqlite3_column_name(statement, c)) == "title") return c;
    }
    return 0;
  }();
  QStringList titles;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    titles << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, titleColumn)));
  }
  sqlite3_finalize(statement);
  std::unique_ptr<QWidget> window = sidebarWindow();
  auto* list = new QListView(window.get());
  list->setUniformItemSizes(true);
  list->setModel(new QStringListModel(titles, list));
  window->layout()->addWidget(list);
  paintOnce(*window, image);
}

void BM_SidebarFirstPaint(benchmark::State& state) {
  PaintWorld& w = *thePaintWorld;
  const bool ours = state.range(0) == 1;
  QImage image(kSidebarWidth, kSidebarHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (ours) {
      openSidebar(w, image);
    } else {
      openBareList(w, image);
    }
    paintTotals.record(state, "sidebar first paint, 10,000 pages", ours, std::chrono::steady_clock::now() - start);
  }
  state.SetLabel(ours ? "sidebar" : "bare list");
}

BENCHMARK(BM_SidebarFirstPaint)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  thePaintWorld = std::make_unique<PaintWorld>();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("tree rows loaded: %d\nours / bare of the same run:\n", thePaintWorld->visibleRows);
  paintTotals.print();
  std::printf("  of the sidebar's time: %.3f ms until the rows are there, %.3f ms to show and paint\n",
              rowsMs / splits, paintMs / splits);
  thePaintWorld.reset();
  return 0;
}
