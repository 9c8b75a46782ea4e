// Desktop control costs: opening a 40-entry context menu (build, lay out,
// first paint) and moving its highlight, a tooltip's show path, and painting
// 500 buttons. Each has a bare baseline in the same run: the same amount of
// plain widgets built and painted without the kit.
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_tooltip.h"
#include "support/manual_time.h"

using namespace vellumo::kits;

namespace {

// Shared by the kit menu and the bare labels, so both sides build the same number of rows.
constexpr int kEntries = 40;

// The theme is provided on the root before the opener or a benchmark's own widgets are added under
// it. The opener is a child of the root, which deletes it.
struct Window {
  QWidget root;
  QWidget* opener;
  Window() {
    root.resize(1200, 1600);
    AppTheme::provide(&root, AppTheme::data(FwBrightness::light, FwTheme::defaultLight()));
    opener = new QWidget(&root);
    opener->setGeometry(10, 10, 100, 30);
    root.show();
  }
};

std::vector<TyMenuEntry> entries() {
  std::vector<TyMenuEntry> out;
  out.reserve(kEntries);
  for (int i = 0; i < kEntries; ++i) {
    // Indexes 9, 19, 29 and 39 become dividers, so the 40 entries are 36 items and 4 dividers.
    if (i % 10 == 9) {
      out.emplace_back(TyMenuDivider{});
      continue;
    }
    TyMenuItem item;
    item.label = QStringLiteral("Entry number %1").arg(i);
    item.onSelected = [] {};
    // Of the 14 multiples of 3 below 40, two (9 and 39) are already dividers, which leaves 12
    // items with a shortcut to lay out and draw.
    if (i % 3 == 0) item.shortcut = TyShortcut::primary(Qt::Key_K);
    out.emplace_back(std::move(item));
  }
  return out;
}

// DrawChildren without DrawWindowBackground leaves out the widget's background fill. The image is
// not cleared between calls, so a new frame goes over the last one.
void paintOnce(QWidget* w, QImage& into) {
  QPainter p(&into);
  w->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
}

void BM_OpenContextMenu40(benchmark::State& state) {
  Window w;
  const auto list = entries();
  QImage target(400, 1300, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    TyMenuPopup* menu = TyContextMenu::show(w.opener, list, w.opener->mapToGlobal(QPoint(0, 0)));
    paintOnce(menu, target);
    // Closing the menu and running the events it posted stay off the clock, so an iteration
    // measures show and first paint and the next one starts without the old menu open.
    state.PauseTiming();
    menu->closeMenu();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenContextMenu40)->Unit(benchmark::kMillisecond);

// The same menu painted once fully revealed (every row visible).
void BM_PaintRevealedMenu40(benchmark::State& state) {
  // Clock and timer source are declared before the window, so they are destroyed after it. They
  // are installed before the menu is shown, because its reveal has to run on the time that is
  // advanced by hand below.
  vellumo::testing::ManualClock clock;
  vellumo::testing::ManualTimerSource timers(clock);
  TyKitTime::install(&clock, &timers);
  Window w;
  TyMenuPopup* menu = TyContextMenu::show(w.opener, entries(), w.opener->mapToGlobal(QPoint(0, 0)));
  timers.advance(std::chrono::milliseconds(300));
  QImage target(400, 1300, QImage::Format_ARGB32_Premultiplied);
  // Showing and revealing the menu happened before the loop, so this measures painting alone.
  for (auto _ : state) paintOnce(menu, target);
  menu->closeMenu();
  QCoreApplication::processEvents();
  TyKitTime::install(nullptr, nullptr);
}
BENCHMARK(BM_PaintRevealedMenu40)->Unit(benchmark::kMillisecond);

// Baseline: 40 plain labels in a plain widget, laid out and painted.
void BM_BareFortyLabels(benchmark::State& state) {
  Window w;
  QImage target(400, 1300, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    auto* panel = new QWidget(&w.root);
    for (int i = 0; i < kEntries; ++i) {
      auto* l = new QLabel(QStringLiteral("Entry number %1").arg(i), panel);
      l->setGeometry(0, i * 28, 300, 28);
    }
    panel->setGeometry(0, 0, 300, kEntries * 28);
    panel->show();
    paintOnce(panel, target);
    // Building, showing and painting the panel are timed. Deleting it, which also deletes its 40
    // labels, is not.
    state.PauseTiming();
    delete panel;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BareFortyLabels)->Unit(benchmark::kMillisecond);

void BM_MenuHighlightMove(benchmark::State& state) {
  Window w;
  TyMenuPopup* menu = TyContextMenu::show(w.opener, entries(), w.opener->mapToGlobal(QPoint(0, 0)));
  QImage target(400, 1300, QImage::Format_ARGB32_Premultiplied);
  // One event on the stack serves the whole loop: sendEvent delivers it synchronously and does not
  // take ownership, unlike postEvent.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  for (auto _ : state) {
    QApplication::sendEvent(menu, &down);
    // The two rows that changed repaint.
    const int h = menu->highlighted();
    // Takes the highlighted row and the index before it, wrapping at the top: 5 gives rows 5 and
    // 4, while 0 gives row 0 and the last row. An index without a row is skipped.
    for (int r : {h, h == 0 ? menu->rowCount() - 1 : h - 1})
      if (auto* row = menu->row(r)) {
        QPainter p(&target);
        row->render(&p);
      }
  }
  menu->closeMenu();
}
BENCHMARK(BM_MenuHighlightMove)->Unit(benchmark::kMicrosecond);

void BM_TooltipShow(benchmark::State& state) {
  Window w;
  auto* b = new TyIconButton(FwIcons::close, QStringLiteral("Close tab"), &w.root);
  b->setShortcut(TyShortcut::primary(Qt::Key_W));
  b->move(200, 200);
  b->show();
  TyTooltip* tip = TyTooltip::of(b);
  QImage target(300, 60, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // Called directly, with no hover simulated, so the measurement starts at the show itself.
    tip->showTip();
    paintOnce(tip->tipWidget(), target);
    state.PauseTiming();
    tip->hideTip();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TooltipShow)->Unit(benchmark::kMicrosecond);

// Both button benchmarks share this body, so window, grid, captions and painting are the same and
// the widget class is what differs.
void paintButtons(benchmark::State& state, bool kit) {
  Window w;
  auto* panel = new QWidget(&w.root);
  panel->setGeometry(0, 0, 1200, 1600);
  for (int i = 0; i < 500; ++i) {
    QWidget* b = kit ? static_cast<QWidget*>(new TyButton(QStringLiteral("Button %1").arg(i), TyButtonKind(i % 3), panel))
                     : new QLabel(QStringLiteral("Button %1").arg(i), panel);
    if (auto* tb = dynamic_cast<TyButton*>(b)) tb->setOnPressed([] {});
    // Ten columns 120 apart and fifty rows 32 apart fill the 1200 by 1600 panel: button 499 sits
    // at x 1080, y 1568.
    b->setGeometry((i % 10) * 120, (i / 10) * 32, 110, 32);
  }
  panel->show();
  QImage target(1200, 1600, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) paintOnce(panel, target);
}
void BM_Paint500Buttons(benchmark::State& state) { paintButtons(state, true); }
void BM_BarePaint500Labels(benchmark::State& state) { paintButtons(state, false); }
BENCHMARK(BM_Paint500Buttons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePaint500Labels)->Unit(benchmark::kMillisecond);

}  // namespace
