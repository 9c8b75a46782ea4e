/*
 * Lays out equal-width document tabs in a scrolling row with a new-tab button, and turns input on
 * the tabs into requests to the owner. setTabs matches tab widgets to items by id and ends in
 * relayout, which sets the geometry of the row, the button and the tabs from tabs_, the area's
 * width and the drag state in model_. During a drag the tabs call startDrag, dragBy and endDrag in
 * that order; tabs_ keeps its order throughout, and a new order arrives through setTabs. Near an
 * edge of an overflowing row a timer keeps scrolling while the pointer rests.
 */
#include "kits/tessary/workspace/ui/ty_tab_strip.h"

#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>

#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/frame_scheduler.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/runtime/ui/view_key.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/workspace/ty_scroll_reveal.h"
#include "kits/tessary/workspace/ui/ty_tab_strip_tab.h"

namespace vellumo::kits {
namespace {

constexpr std::chrono::milliseconds kSlide{120};
constexpr std::chrono::milliseconds kAutoScrollPeriod{16};

}  // namespace

// The bar's fill and bottom line.
class TyTabStrip::Bar final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const FwTheme t = FwTheme::of(this);
    p.fillRect(rect(), t.surface.toQColor());
    p.fillRect(QRectF(0, height() - 1, width(), 1), t.divider.toQColor());
  }
};

TyTabStrip::TyTabStrip(QWidget* parent) : TyTitleBar(nullptr, nullptr, parent) {
  setViewKey(this, "workspace-tabs");
  bar_ = new Bar;
  bar_->setFixedHeight(int(TyTabStripModel::kBarHeight));
  setAccessibleRole(bar_, QAccessible::PageTabList);
  setAccessibleLabel(bar_, TessaryTexts::of(this).tabs());
  auto* layout = new QHBoxLayout(bar_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  leadingBox_ = new QWidget(bar_);
  auto* leadingLayout = new QHBoxLayout(leadingBox_);
  leadingLayout->setContentsMargins(0, 0, 0, 0);
  leadingLayout->setSpacing(0);
  // area_ has no layout: relayout places the scroll area and the plus button by hand, since the
  // button follows the last tab.
  area_ = new QWidget(bar_);
  layout->addWidget(leadingBox_);
  layout->addWidget(area_, 1);
  scroll_ = new QScrollArea(area_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The row keeps the width relayout gives it; a resizable widget would be stretched to the
  // viewport.
  scroll_->setWidgetResizable(false);
  scroll_->viewport()->setAutoFillBackground(false);
  row_ = new QWidget;
  scroll_->setWidget(row_);
  row_->setAutoFillBackground(false);  // setWidget turned it on; the bar's fill shows through
  scroll_->viewport()->installEventFilter(this);
  area_->installEventFilter(this);
  plus_ = new TyIconButton(FwIcons::plus, TessaryTexts::of(this).newTab(), area_, 28);
  setViewKey(plus_, "workspace-tabs-new");
  setChild(bar_);
  setFixedHeight(int(TyTabStripModel::kBarHeight));
}

// The timer's callback holds a bare pointer to the strip.
TyTabStrip::~TyTabStrip() { stopTimer(); }

void TyTabStrip::setActions(TyTabStripActions actions) {
  actions_ = std::move(actions);
  plus_->setShortcut(actions_.newTabShortcut);
  // Tabs look up onSelect and onClose through the strip when they fire, but the plus button and
  // the close buttons hold copies, which must be renewed here.
  plus_->setOnPressed(actions_.onNewTab);
  for (auto& [id, tab] : tabWidgets_) {
    if (tab) tab->closeButton()->setShortcut(actions_.closeTabShortcut);
  }
}

void TyTabStrip::setTabWidths(double minWidth, double maxWidth) {
  minTab_ = minWidth;
  maxTab_ = maxWidth;
  relayout(false);
}

void TyTabStrip::setLeading(std::vector<QWidget*> leading) {
  for (QWidget* w : leading_) {
    if (std::find(leading.begin(), leading.end(), w) == leading.end()) w->deleteLater();
  }
  leading_ = std::move(leading);
  // Adding a widget the layout already holds moves it to the end, so kept widgets take the order
  // of the new list.
  for (QWidget* w : leading_) leadingBox_->layout()->addWidget(w);
}

TyTabStripTab* TyTabStrip::tab(const QString& id) const {
  const auto it = tabWidgets_.find(id);
  return it == tabWidgets_.end() ? nullptr : it->second.data();
}

void TyTabStrip::setTabs(std::vector<TyTabStripItem> tabs, std::optional<QString> activeId) {
  // Compared before the members are overwritten. A new title or a new order alone asks for no
  // reveal.
  const bool revealDue = activeId != activeId_ || tabs.size() != tabs_.size();
  tabs_ = std::move(tabs);
  activeId_ = std::move(activeId);
  std::map<QString, QPointer<TyTabStripTab>> kept;
  for (int i = 0; i < int(tabs_.size()); ++i) {
    const auto& item = tabs_[std::size_t(i)];
    TyTabStripTab* w = tab(item.id);
    if (!w) {
      w = new TyTabStripTab(this, row_);
      setViewKey(w, "ty-tab-" + item.id);
      w->show();
    }
    w->setItem(item, i, int(tabs_.size()), item.id == activeId_);
    kept[item.id] = w;
  }
  // Tabs that left are taken out now and go after the frame.
  for (auto& [id, w] : tabWidgets_) {
    if (w && !kept.count(id)) {
      w->hide();
      // Deferred, since the owner may call setTabs from inside this tab's own close handler.
      w->deleteLater();
    }
  }
  tabWidgets_ = std::move(kept);
  relayout(false);
  if (revealDue) scheduleReveal();
}

void TyTabStrip::resizeEvent(QResizeEvent* event) {
  TyTitleBar::resizeEvent(event);
  relayout(false);
}

// Recomputes the positions from scratch, so it can run after any change. When the row fits, the
// scroll area is as wide as the row and the button follows the last tab; when it overflows, the
// button is pinned at the right and the scroll area gets the rest.
void TyTabStrip::relayout(bool animate) {
  const double area = area_->width();
  const int n = int(tabs_.size());
  tabWidth_ = TyTabStripModel::tabWidth(area, n, minTab_, maxTab_);
  const double row = TyTabStripModel::rowWidth(tabWidth_, n);
  overflow_ = TyTabStripModel::overflows(row, area);
  const int h = int(TyTabStripModel::kBarHeight);
  const double scrollWidth = overflow_ ? std::max(0.0, area - TyTabStripModel::kNewTabWidth) : row;
  scroll_->setGeometry(0, 0, int(std::round(scrollWidth)), h);
  row_->resize(int(std::round(row)), h);
  const double plusLeft = overflow_ ? area - TyTabStripModel::kNewTabWidth : row;
  // 28 is the button's size: a 36-point bar puts its top at 36 - 3 - 28 - 1 = 4.
  plus_->move(int(std::round(plusLeft + 4)), h - 3 - 28 - 1);
  std::optional<int> activeIndex;
  for (int i = 0; i < n; ++i) {
    if (tabs_[std::size_t(i)].id == activeId_) activeIndex = i;
  }
  const auto dragged = model_.draggedId();
  const auto slide = FwMotion::duration(this, kSlide);
  for (int i = 0; i < n; ++i) {
    TyTabStripTab* w = tab(tabs_[std::size_t(i)].id);
    if (!w) continue;
    const bool isDragged = dragged && *dragged == w->item().id;
    w->setDragged(isDragged);
    w->setShowDivider(TyTabStripModel::showsDivider(i, n, activeIndex));
    w->resize(int(std::round(tabWidth_)), int(TyTabStripModel::kTabHeight));
    // With 150-point tabs the third tab rests at 2 * 150 = 300, plus whatever the drag shifts it
    // by.
    const double left = i * tabWidth_ + model_.shift(i, tabWidth_, n);
    // The dragged tab must stay under the pointer, so it jumps while its neighbours slide out of
    // the way.
    w->slideTo(left, animate && !isDragged ? slide : std::chrono::milliseconds(0));
    w->move(w->x(), int(TyTabStripModel::kTabTop));
    if (isDragged) w->raise();
  }
}

void TyTabStrip::startDrag(int index) {
  if (index < 0 || index >= int(tabs_.size())) return;
  model_.startDrag(tabs_[std::size_t(index)].id, index);
  relayout(true);
}

void TyTabStrip::dragBy(double dx, QPoint globalPos) {
  if (!model_.draggedId()) return;
  model_.dragBy(dx, tabWidth_, int(tabs_.size()));
  relayout(true);
  autoScroll(globalPos);
}

void TyTabStrip::endDrag() {
  stopTimer();
  const auto reorder = model_.endDrag(tabWidth_, int(tabs_.size()));
  relayout(false);
  // The owner is told last: onReorder may call setTabs, which lays the strip out again and needs
  // the drag already finished.
  if (reorder && actions_.onReorder) actions_.onReorder(reorder->first, reorder->second);
}

void TyTabStrip::autoScroll(QPoint globalPos) {
  if (!overflow_) {
    stopTimer();
    return;
  }
  const double x = scroll_->mapFromGlobal(globalPos).x();
  direction_ = TyScrollReveal::edgeDirection(x, scroll_->width(), TyTabStripModel::kAutoScrollEdge);
  if (direction_ == 0) {
    stopTimer();
    return;
  }
  // A running timer is kept and picks up the new direction_; restarting it on each mouse move
  // would keep putting off the tick.
  if (!timer_ || !timer_->isActive()) timer_ = TyKitTime::timers().start(kAutoScrollPeriod, [this] { tick(); });
}

void TyTabStrip::tick() {
  if (!model_.draggedId() || !overflow_) return stopTimer();
  QScrollBar* bar = scroll_->horizontalScrollBar();
  const auto to = TyScrollReveal::jump(direction_, TyTabStripModel::kAutoScrollStep,
                                       {double(bar->value()), double(scroll_->width()), double(bar->minimum()),
                                        double(bar->maximum())});
  if (to) {
    const double moved = *to - bar->value();
    bar->setValue(int(*to));
    // The row moved under a resting pointer, so the scrolled distance counts as drag distance: a
    // scroll from 100 to 108 drags the tab 8 further and keeps it under the pointer.
    model_.dragBy(moved, tabWidth_, int(tabs_.size()));
    relayout(true);
  }
  // Armed again even when nothing scrolled; the end of the drag or a pointer away from the edge
  // stops it.
  timer_ = TyKitTime::timers().start(kAutoScrollPeriod, [this] { tick(); });
}

void TyTabStrip::focusNeighbour(int index, int step) {
  const int to = index + step;
  if (to < 0 || to >= int(tabs_.size())) return;
  if (TyTabStripTab* w = tab(tabs_[std::size_t(to)].id)) w->setFocus(Qt::TabFocusReason);
}

void TyTabStrip::openMenu(int index, QPoint globalPos) {
  if (index < 0 || index >= int(tabs_.size())) return;
  const QString id = tabs_[std::size_t(index)].id;
  // A missing action stays an empty function, so the menu can tell it is absent. The id is
  // captured rather than the index, which may belong to another tab by the time an entry is
  // chosen.
  auto bound = [](const std::function<void(const QString&)>& f, const QString& tabId) -> std::function<void()> {
    if (!f) return {};
    return [f, tabId] { f(tabId); };
  };
  TyTabStripModel::MenuActions menu{.close = bound(actions_.onClose, id),
                                    .closeOthers = bound(actions_.onCloseOthers, id),
                                    .closeToTheRight = bound(actions_.onCloseToTheRight, id),
                                    .reopenClosed = actions_.onReopenClosed,
                                    .closeShortcut = actions_.closeTabShortcut,
                                    .reopenShortcut = actions_.reopenTabShortcut};
  const auto extra = actions_.menuItemsFor ? actions_.menuItemsFor(id) : std::vector<TyMenuItem>{};
  TyContextMenu::show(tab(id), TyTabStripModel::menuEntries(TessaryTexts::of(this), index, int(tabs_.size()), extra, menu),
                      globalPos);
}

// Waits for the frame to end so that the tabs are laid out at their new width; the strip may be
// gone by then.
void TyTabStrip::scheduleReveal() {
  FrameScheduler::instance().addPostFrameCallback([self = QPointer(this)] {
    if (self) self->reveal();
  });
}

void TyTabStrip::reveal() {
  if (tabWidth_ <= 0 || !activeId_) return;
  const auto it = std::find_if(tabs_.begin(), tabs_.end(), [&](const auto& t) { return t.id == *activeId_; });
  if (it == tabs_.end()) return;
  QScrollBar* bar = scroll_->horizontalScrollBar();
  const double target = TyScrollReveal::target(
      double(it - tabs_.begin()) * tabWidth_, tabWidth_,
      {double(bar->value()), double(scroll_->width()), double(bar->minimum()), double(bar->maximum())});
  if (int(target) != bar->value()) bar->setValue(int(target));
}

bool TyTabStrip::eventFilter(QObject* watched, QEvent* event) {
  // The tab area gets its width from the bar's layout, after the strip's own resize.
  if (watched == area_ && event->type() == QEvent::Resize) relayout(false);
  if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    QScrollBar* bar = scroll_->horizontalScrollBar();
    // angleDelta counts eighths of a degree: a notch of 120 becomes 120 / 8 * 2 = 30.
    const QPointF delta = wheel->pixelDelta().isNull() ? QPointF(wheel->angleDelta()) / 8.0 * 2.0 : QPointF(wheel->pixelDelta());
    const bool pan = !wheel->pixelDelta().isNull() && wheel->phase() != Qt::NoScrollPhase;
    const double by = pan ? TyTabStripModel::panScroll(delta.x(), delta.y())
                          : TyTabStripModel::wheelScroll(-delta.x(), -delta.y());
    bar->setValue(std::clamp(int(bar->value() + by), bar->minimum(), bar->maximum()));
    // Consumed, or the scroll area would handle the same wheel step again.
    return true;
  }
  return TyTitleBar::eventFilter(watched, event);
}

}  // namespace vellumo::kits
