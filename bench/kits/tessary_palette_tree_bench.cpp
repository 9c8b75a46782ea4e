// The command palette and the tree view under a demanding user's data:
// a palette rebuild with 300 entries (highlight sync, layout of every row
// and the first paint), a highlight move with its repaint, and flattening a
// tree of 10,000 visible items. Each has a bare baseline in the same run:
// the caller's own share of the work (building the entries, walking the
// owner's tree) and a plain paint of the same area without the kit.
#include <benchmark/benchmark.h>

#include <QtCore/QHash>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/palette/ui/ty_command_list.h"
#include "kits/tessary/palette/ui/ty_command_palette.h"
#include "kits/tessary/tree/ty_tree_rows.h"
#include "kits/tessary/tree/ui/ty_tree_view.h"
#include "kits/tessary/ui/ty_kit_time.h"

using namespace vellumo::kits;

namespace {

constexpr int kEntries = 300;

std::vector<TyCommandGroup> paletteGroups(int query) {
  std::vector<TyCommandGroup> groups(3);
  const char* titles[] = {"Recent searches", "Pages", "Actions"};
  for (int g = 0; g < 3; ++g) groups[std::size_t(g)].title = QString::fromLatin1(titles[g]);
  for (int i = 0; i < kEntries; ++i) {
    TyCommandItem item;
    item.id = QStringLiteral("page-%1").arg(i);
    item.title = QStringLiteral("Meeting notes %1 for query %2").arg(i).arg(query);
    if (i % 2 == 0) item.subtitle = QStringLiteral("Projects / Planning / Week %1").arg(i % 52);
    if (i % 3 == 0) item.titleSpan = TyStyledText{{QStringLiteral("Meeting"), true}, {QStringLiteral(" notes %1").arg(i), false}};
    if (i % 7 == 0) item.shortcut = TyShortcut::primary(Qt::Key_K);
    item.icon = FwIcons::search;
    item.onSelected = [] {};
    groups[std::size_t(i * 3 / kEntries)].items.push_back(std::move(item));
  }
  return groups;
}

struct PaletteWindow {
  QWidget root;
  TyCommandPalette* palette;
  QImage image{640, 560, QImage::Format_ARGB32_Premultiplied};
  PaletteWindow() {
    root.resize(700, 600);
    AppTheme::provide(&root, AppTheme::data(FwBrightness::light, FwTheme::defaultLight()));
    palette = new TyCommandPalette(&root);
    palette->setGeometry(0, 0, 640, 560);
    root.show();
    QCoreApplication::processEvents();
  }
  void paint() {
    image.fill(Qt::white);
    QPainter p(&image);
    palette->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  }
};

void BM_PaletteRebuild300(benchmark::State& state) {
  PaletteWindow w;
  int query = 0;
  for (auto _ : state) {
    TyCommandPaletteProps props;
    props.groups = paletteGroups(++query);
    props.placeholder = QStringLiteral("Search");
    props.hasMore = true;
    props.onLoadMore = [] {};
    w.palette->build(std::move(props));
    w.paint();
  }
}
BENCHMARK(BM_PaletteRebuild300)->Unit(benchmark::kMillisecond);

// The caller's share: building the 300 entries, and one plain paint of the
// same area with fifteen lines of text.
void BM_BareBuild300AndPaint(benchmark::State& state) {
  QImage image(640, 560, QImage::Format_ARGB32_Premultiplied);
  const QFont font(QStringLiteral("Noto Sans"), 10);
  int query = 0;
  for (auto _ : state) {
    auto groups = paletteGroups(++query);
    benchmark::DoNotOptimize(groups);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    for (int i = 0; i < 15; ++i) p.drawText(QRectF(40, 40 + i * 36, 560, 36), Qt::AlignVCenter, groups[0].items[std::size_t(i)].title);
  }
}
BENCHMARK(BM_BareBuild300AndPaint)->Unit(benchmark::kMillisecond);

void BM_PaletteHighlightMove(benchmark::State& state) {
  PaletteWindow w;
  TyCommandPaletteProps props;
  props.groups = paletteGroups(0);
  w.palette->build(std::move(props));
  w.paint();
  QImage list(640, 500, QImage::Format_ARGB32_Premultiplied);
  int step = 0;
  for (auto _ : state) {
    // Down through the first rows and back, repainting the list each time.
    w.palette->moveHighlight((step++ / 10) % 2 == 0 ? +1 : -1);
    QPainter p(&list);
    w.palette->list()->viewport()->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  }
}
BENCHMARK(BM_PaletteHighlightMove)->Unit(benchmark::kMicrosecond);

void BM_BarePaintListArea(benchmark::State& state) {
  QImage list(640, 500, QImage::Format_ARGB32_Premultiplied);
  QWidget plain;
  plain.resize(640, 500);
  for (auto _ : state) {
    QPainter p(&list);
    plain.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  }
}
BENCHMARK(BM_BarePaintListArea)->Unit(benchmark::kMicrosecond);

// 100 roots of 99 children each, all expanded: 10,000 visible rows.
struct Hierarchy {
  std::vector<QString> roots;
  QHash<QString, std::vector<QString>> children;
  Hierarchy() {
    for (int r = 0; r < 100; ++r) {
      const QString root = QStringLiteral("root-%1").arg(r);
      roots.push_back(root);
      auto& list = children[root];
      for (int c = 0; c < 99; ++c) list.push_back(QStringLiteral("page-%1-%2").arg(r).arg(c));
    }
  }
  TyTreeSource source() const {
    TyTreeSource s;
    s.roots = roots;
    s.hasChildren = [this](const QString& i) { return children.contains(i); };
    s.isExpanded = [](const QString&) { return true; };
    s.childrenOf = [this](const QString& i) { return children.value(i); };
    return s;
  }
};

void BM_TreeFlatten10k(benchmark::State& state) {
  const Hierarchy h;
  const TyTreeSource source = h.source();
  for (auto _ : state) {
    // As the view rebuilds: sized by the last build's count.
    auto rows = TyTreeRows::flatten(source, QStringLiteral("page-50-5"), QStringLiteral("page-3-3"), 10000);
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = double(TyTreeRows::flatten(source, std::nullopt, std::nullopt).rows.size());
}
BENCHMARK(BM_TreeFlatten10k)->Unit(benchmark::kMicrosecond);

// The bare walk: asking the owner the same questions and listing the items
// with their depth, without rows, lookup or guard.
void BM_BareWalk10k(benchmark::State& state) {
  const Hierarchy h;
  const TyTreeSource source = h.source();
  for (auto _ : state) {
    std::vector<std::pair<QString, int>> out;
    out.reserve(10000);
    for (const auto& root : source.roots) {
      out.emplace_back(root, 0);
      if (source.hasChildren(root) && source.isExpanded(root)) {
        for (const auto& child : source.childrenOf(root)) {
          const bool has = source.hasChildren(child);
          benchmark::DoNotOptimize(has);
          out.emplace_back(child, 1);
        }
      }
    }
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_BareWalk10k)->Unit(benchmark::kMicrosecond);

// The whole build of the view: flattening plus the view's own upkeep.
void BM_TreeViewBuild10k(benchmark::State& state) {
  const Hierarchy h;
  QWidget root;
  AppTheme::provide(&root, AppTheme::data(FwBrightness::light, FwTheme::defaultLight()));
  auto* tree = new TyTreeView(&root);
  tree->resize(260, 600);
  for (auto _ : state) {
    TyTreeViewProps props;
    props.source = h.source();
    props.rowPainter = [](QPainter&, const QRectF&, const TyTreeRow&) {};
    tree->build(std::move(props));
  }
}
BENCHMARK(BM_TreeViewBuild10k)->Unit(benchmark::kMicrosecond);

}  // namespace
