/*
 * Shows panes side by side in a horizontally scrolling row, with dividers to resize them and drag
 * regions to reorder them. The model holds sizes, resize and drag state; input handlers feed it,
 * and relayout() copies its result to the pane boxes, dividers and overlay. setPanes() must update
 * the model before the dividers and the layout, since both are derived from it. A TyDragRegion
 * finds its split pane by walking up its parents and passes pointer moves to it. Finished resizes
 * and reorders are only reported through callbacks: the panes change order when the owner calls
 * setPanes() again.
 */
#include "kits/tessary/workspace/ui/ty_split_pane.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/frame_scheduler.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/runtime/ui/view_key.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/workspace/ty_scroll_reveal.h"
#include "kits/tessary/ui/ty_scrollbar.h"
#include "kits/tessary/workspace/ui/ty_pane_resize_handle.h"

namespace vellumo::kits {
namespace {

// Dynamic property holding a pane's position on its box. setPanes() rewrites it on each call, so a
// TyDragRegion inside reads the current index after a reorder.
const char* const kIndexProperty = "tySplitPaneIndex";

}  // namespace

// The row of panes: draws the divider lines, the dragged pane's veil and the
// drop marker over the panes.
class TySplitPane::Row final : public QWidget {
 public:
  explicit Row(TySplitPane* owner) : QWidget(nullptr), owner_(owner) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const FwTheme t = FwTheme::of(this);
    const auto& m = owner_->model_;
    // Starts at 1 because the first pane has no line before it. Each line fills the pixel left of
    // its pane: a pane starting at 400 has it from 399 to 400.
    for (int i = 1; i < int(m.sizes().size()); ++i) {
      p.fillRect(QRectF(m.start(i) - 1, 0, 1, height()), t.divider.toQColor());
    }
  }

 private:
  TySplitPane* owner_;
};

// What is drawn over a pane box: the veil of the dragged pane and the marker.
class SplitOverlay final : public QWidget {
 public:
  explicit SplitOverlay(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
  std::optional<QRectF> veil, marker;

  // What the row and this overlay were last drawn with: both are over or
  // under every pane, so drawing them again draws the whole workspace.
  struct Drawn {
    QSize size;
    std::vector<double> starts;
    std::optional<QRectF> veil, marker;
    FwTheme theme;
    friend bool operator==(const Drawn&, const Drawn&) = default;
  };
  // Whether `next` differs from what was drawn last (which it becomes).
  bool changes(Drawn next) {
    // The first call finds nothing stored and so reports a change.
    if (drawn_ && *drawn_ == next) return false;
    drawn_ = std::move(next);
    return true;
  }

 private:
  std::optional<Drawn> drawn_;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const FwTheme t = FwTheme::of(this);
    if (veil) p.fillRect(*veil, TyColors::hoverOverlay(t).toQColor());
    if (marker) p.fillRect(*marker, t.accent.toQColor());
  }
};

TySplitPane::TySplitPane(QWidget* parent) : QWidget(parent), scroll_(new QScrollArea(this)), row_(new Row(this)) {
  setViewKey(scroll_, "ty-split-scroll");
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // relayout() sizes the row itself, as it may have to be wider than the viewport.
  scroll_->setWidgetResizable(false);
  scroll_->setWidget(row_);
  // The kit's thin bar over the bottom edge; the area's own bar only steers.
  new TyScrollbar(scroll_, Qt::Horizontal);
  auto* overlay = new SplitOverlay(row_);
  overlay->setObjectName("ty-split-overlay");
  scheduleReveal();
}

// Takes the filter off the application if the widget goes away in the middle of a drag.
TySplitPane::~TySplitPane() { setEscapeHandler(false); }

void TySplitPane::setMinPaneWidth(double width) {
  model_.setMinPaneWidth(width);
  relayout();
}

void TySplitPane::setPanes(std::vector<TySplitPaneItem> panes, std::optional<std::vector<double>> weights) {
  std::vector<QString> ids;
  for (const auto& p : panes) ids.push_back(p.id);
  // Compared before weights_ is overwritten below, so the model can tell new weights from the same
  // ones passed again.
  const bool weightsChanged = weights != weights_;
  const bool idsChanged = model_.setPanes(ids, weights, weightsChanged);
  weights_ = std::move(weights);

  // Boxes are keyed by id, so a pane keeps its inner state when panes move.
  std::vector<QWidget*> boxes;
  for (std::size_t i = 0; i < panes.size(); ++i) {
    const QString key = "ty-split-pane-" + panes[i].id;
    // Looks at direct children only, so a box of a split pane nested inside one of these panes is
    // not picked up.
    QWidget* box = row_->findChild<QWidget*>(key, Qt::FindDirectChildrenOnly);
    if (!box) {
      box = new QWidget(row_);
      setViewKey(box, key);
      auto* layout = new QVBoxLayout(box);
      layout->setContentsMargins(0, 0, 0, 0);
      box->show();
    }
    box->setProperty(kIndexProperty, int(i));
    setAccessibleLabel(box, panes[i].semanticLabel);
    // A child already in its box is left alone, which spares it a reparenting on each update.
    if (panes[i].child && panes[i].child->parentWidget() != box) box->layout()->addWidget(panes[i].child);
    boxes.push_back(box);
  }
  for (QWidget* old : boxes_) {
    // Boxes whose id is gone are deleted later, because this call may come from a handler of a
    // widget inside one of them.
    if (std::find(boxes.begin(), boxes.end(), old) == boxes.end()) old->deleteLater();
  }
  boxes_ = boxes;
  panes_ = std::move(panes);
  rebuildDividers();
  relayout();
  // Where a pane can move now decides its regions' move actions.
  for (QWidget* box : boxes_)
    for (auto* region : box->findChildren<TyDragRegion*>()) region->syncActions();
  // New weights alone do not scroll the row; a change of ids does, as the active pane may now be
  // elsewhere.
  if (idsChanged) scheduleReveal();
}

void TySplitPane::setActivePaneId(std::optional<QString> id) {
  if (id == activeId_) return;
  activeId_ = std::move(id);
  scheduleReveal();
}

TyPaneResizeHandle* TySplitPane::divider(int index) const {
  return index >= 0 && index < int(dividers_.size()) ? dividers_[std::size_t(index)] : nullptr;
}

QWidget* TySplitPane::paneBox(int index) const {
  return index >= 0 && index < int(boxes_.size()) ? boxes_[std::size_t(index)] : nullptr;
}

void TySplitPane::rebuildDividers() {
  // Three panes need two dividers, and none or one pane needs none. Extra dividers are removed
  // from the end, so the index captured by each remaining one stays right.
  const int wanted = std::max(0, model_.count() - 1);
  while (int(dividers_.size()) > wanted) {
    delete dividers_.back();
    dividers_.pop_back();
  }
  while (int(dividers_.size()) < wanted) {
    const int index = int(dividers_.size());
    auto* handle = new TyPaneResizeHandle(row_);
    handle->setOnDragStart([this, index] { model_.startResize(index); });
    handle->setOnDragUpdate([this](double dx) {
      if (model_.updateResize(dx)) relayout();
    });
    handle->setOnDragEnd([this] {
      const auto fractions = model_.endResize();
      // The layout is settled before the owner hears of the new fractions, since its callback may
      // call setPanes() at once.
      relayout();
      if (fractions && onWeightsChanged_) onWeightsChanged_(*fractions);
    });
    handle->show();
    dividers_.push_back(handle);
  }
}

void TySplitPane::resizeEvent(QResizeEvent*) {
  scroll_->setGeometry(rect());
  relayout();
}

void TySplitPane::relayout() {
  model_.layout(width());
  const double total = model_.totalWidth();
  const bool scrolls = TySplitPaneModel::scrolls(total, width());
  const int h = std::max(0, height());
  // Rounded up so that the last pane is not cut: a scrolling total of 1200.4 gives a row of 1201.
  // When nothing scrolls, the row is at least as wide as this widget.
  row_->resize(int(std::ceil(std::max(total, scrolls ? total : double(width())))), h);
  const auto& sizes = model_.sizes();
  for (std::size_t i = 0; i < boxes_.size() && i < sizes.size(); ++i) {
    const double left = model_.start(int(i));
    // Both edges are rounded, not the width, so each lands on its nearest pixel. A pane at 333.4
    // of width 333.4 runs from 333 to 667, 334 wide; rounding the width alone would end it at 666.
    boxes_[i]->setGeometry(int(std::round(left)), 0, int(std::round(left + sizes[i])) - int(std::round(left)), h);
  }
  auto* overlay = row_->findChild<SplitOverlay*>("ty-split-overlay");
  // Raising a widget draws all of it again, even one on top already (the
  // overlay: the whole row): only a pane box made since goes under them.
  const QObjectList& stack = row_->children();
  // Qt keeps children in stacking order, the last on top. With box, box, divider, overlay the
  // highest box is 1 and the order holds; a box added now lands after the overlay, so dividers and
  // overlay are raised again.
  qsizetype highestBox = -1;
  for (QWidget* box : boxes_) highestBox = std::max(highestBox, stack.indexOf(box));
  bool stacked = !stack.isEmpty() && stack.last() == overlay;
  for (QWidget* divider : dividers_) stacked = stacked && stack.indexOf(divider) > highestBox;
  for (std::size_t i = 0; i < dividers_.size(); ++i) {
    dividers_[i]->setGeometry(int(std::round(model_.dividerHitLeft(int(i)))), 0, int(TySplitPaneModel::kHitZone), h);
    if (!stacked) dividers_[i]->raise();
  }
  overlay->setGeometry(row_->rect());
  // Veil and marker are rebuilt from the model on each pass, so the relayout after a drag also
  // clears them.
  overlay->veil.reset();
  overlay->marker.reset();
  if (const auto dragged = model_.draggedIndex(); dragged && std::size_t(*dragged) < sizes.size()) {
    overlay->veil = QRectF(model_.start(*dragged), 0, sizes[std::size_t(*dragged)], h);
  }
  if (const auto marker = model_.markerLeft()) overlay->marker = QRectF(*marker, 0, TySplitPaneModel::kMarkerWidth, h);
  // With nothing to draw the overlay is hidden: shown, it would be drawn
  // again with every change under it (each key typed into a pane).
  overlay->setVisible(overlay->veil || overlay->marker);
  // Raised after the dividers, so that the overlay ends up on top of them.
  if (!stacked) overlay->raise();
  // The panes draw themselves where they moved or changed size; the
  // dividers, the veil and the marker only when one of them changed.
  std::vector<double> starts;
  for (int i = 0; i < int(sizes.size()); ++i) starts.push_back(model_.start(i));
  if (overlay->changes({row_->size(), std::move(starts), overlay->veil, overlay->marker, FwTheme::of(this)})) {
    overlay->update();
    row_->update();
  }
}

void TySplitPane::scheduleReveal() {
  // Waits until after the frame, so the scroll bar's range can catch up with a new layout. The
  // QPointer covers a widget destroyed before the callback runs.
  FrameScheduler::instance().addPostFrameCallback([self = QPointer(this)] {
    if (self) self->reveal();
  });
}

void TySplitPane::reveal() {
  if (!activeId_) return;
  const auto& ids = model_.ids();
  const auto it = std::find(ids.begin(), ids.end(), *activeId_);
  const int index = int(it - ids.begin());
  // An active id that matches no pane, or a pane that has no size yet, leaves the scroll position
  // alone.
  if (it == ids.end() || index >= int(model_.sizes().size())) return;
  QScrollBar* bar = scroll_->horizontalScrollBar();
  const double target = TyScrollReveal::target(
      model_.start(index), model_.sizes()[std::size_t(index)],
      {double(bar->value()), double(scroll_->viewport()->width()), double(bar->minimum()), double(bar->maximum())});
  if (int(target) != bar->value()) bar->setValue(int(target));
}

void TySplitPane::startPaneDrag(int index, QPoint globalPos) {
  // If reordering is not possible no drag starts, and the moves that follow are dropped by the
  // check in updatePaneDrag().
  if (!model_.canReorder()) return;
  model_.startPaneDrag(index);
  // Key presses go to the focused widget, which may be inside any pane, so Escape is caught at the
  // application.
  setEscapeHandler(true);
  row_->setCursor(Qt::ClosedHandCursor);
  updatePaneDrag(globalPos);
  // updatePaneDrag() lays out only when the model reports a change; this call shows the veil from
  // the start even if the pointer is still over its own pane.
  relayout();
}

void TySplitPane::updatePaneDrag(QPoint globalPos) {
  if (!model_.draggedIndex() || row_->width() <= 0) return;
  QScrollBar* bar = scroll_->horizontalScrollBar();
  if (bar->maximum() > 0 && scroll_->viewport()->width() > 0) {
    // The edge test uses viewport coordinates, since scrolling depends on what is visible. One
    // call scrolls by one step at most.
    const double xv = scroll_->viewport()->mapFromGlobal(globalPos).x();
    const int direction =
        TyScrollReveal::edgeDirection(xv, scroll_->viewport()->width(), TySplitPaneModel::kAutoScrollEdge);
    if (const auto to = TyScrollReveal::jump(direction, TySplitPaneModel::kAutoScrollStep,
                                             {double(bar->value()), double(scroll_->viewport()->width()),
                                              double(bar->minimum()), double(bar->maximum())})) {
      bar->setValue(int(*to));
    }
  }
  // Mapped after the scrolling above, so the row's new offset counts: at scroll position 200, a
  // pointer at 50 in the viewport is at 250 in the row.
  if (model_.updatePaneDrag(row_->mapFromGlobal(globalPos).x())) relayout();
}

void TySplitPane::endPaneDrag() {
  setEscapeHandler(false);
  row_->unsetCursor();
  // Read before the model ends the drag. If no drag is running there is nothing to redraw.
  const bool wasDragging = model_.draggedIndex().has_value();
  const auto reorder = model_.endPaneDrag();
  if (wasDragging) relayout();
  if (reorder && onReorder_) onReorder_(reorder->first, reorder->second);
}

// Moves a pane without a drag, through the same callback. Targets outside the row are ignored:
// with three panes, index 2 and step +1 gives 3, which is out of range.
void TySplitPane::movePane(int index, int step) {
  const int to = index + step;
  if (!model_.canReorder() || to < 0 || to >= model_.count() || !onReorder_) return;
  onReorder_(index, to);
}

void TySplitPane::setEscapeHandler(bool installed) {
  // Repeated calls with the same state do nothing, so drag end, Escape and the destructor can each
  // switch the filter off. qApp is null once the application object is gone.
  if (installed == escapeInstalled_ || !qApp) return;
  escapeInstalled_ = installed;
  if (installed) {
    qApp->installEventFilter(this);
  } else {
    qApp->removeEventFilter(this);
  }
}

bool TySplitPane::eventFilter(QObject* watched, QEvent* event) {
  // Only an Escape press during a pane drag is consumed, so the focused widget does not react to
  // it as well; other events go on as usual.
  if (escapeInstalled_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      model_.draggedIndex()) {
    setEscapeHandler(false);
    model_.cancelPaneDrag();
    row_->unsetCursor();
    relayout();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

TyDragRegion::TyDragRegion(QWidget* child, QWidget* parent) : QWidget(parent) {
  setAccessibleRole(this, QAccessible::Grouping);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (child) layout->addWidget(child);
}

// Offers only the moves possible now. An action that has become outdated does no harm, because
// moveLeft() and moveRight() check again before acting.
void TyDragRegion::syncActions() {
  const TessaryTexts& texts = TessaryTexts::of(this);
  std::vector<AccessibleAction> actions;
  if (canMoveLeft()) actions.push_back({texts.moveLeft(), [this] { moveLeft(); }, {}});
  if (canMoveRight()) actions.push_back({texts.moveRight(), [this] { moveRight(); }, {}});
  setAccessibleActions(this, std::move(actions));
}

void TyDragRegion::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // In the constructor the region may not be inside a pane box yet, so scope() could find nothing;
  // the actions are set again once it is shown.
  syncActions();
}

// Climbs to the nearest ancestor carrying an index, then to the nearest TySplitPane above that, so
// in nested split panes the inner one is used. Nothing is cached, as both may change between
// calls; outside a split pane the result is empty.
std::optional<std::pair<TySplitPane*, int>> TyDragRegion::scope() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    const QVariant index = w->property(kIndexProperty);
    if (!index.isValid()) continue;
    for (QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
      if (auto* split = dynamic_cast<TySplitPane*>(up)) return std::pair{split, index.toInt()};
    }
  }
  return std::nullopt;
}

bool TyDragRegion::canMoveLeft() const {
  const auto s = scope();
  return s && s->first->model().canReorder() && s->second > 0;
}

bool TyDragRegion::canMoveRight() const {
  const auto s = scope();
  return s && s->first->model().canReorder() && s->second < s->first->model().count() - 1;
}

void TyDragRegion::moveLeft() {
  if (const auto s = scope(); s && canMoveLeft()) s->first->movePane(s->second, -1);
}

void TyDragRegion::moveRight() {
  if (const auto s = scope(); s && canMoveRight()) s->first->movePane(s->second, +1);
}

void TyDragRegion::mousePressEvent(QMouseEvent* event) {
  // Other buttons, and presses from a touchpad device, go to the base class and start no drag.
  if (event->button() != Qt::LeftButton || event->pointingDevice()->type() == QInputDevice::DeviceType::TouchPad) {
    return QWidget::mousePressEvent(event);
  }
  pressedAt_ = event->globalPosition().toPoint();
  event->accept();
}

void TyDragRegion::mouseMoveEvent(QMouseEvent* event) {
  if (!pressedAt_) return;
  const QPoint at = event->globalPosition().toPoint();
  const auto s = scope();
  if (!s) return;
  if (!dragging_) {
    // A press stays a click until the pointer has gone far enough, counting both axes: with a drag
    // distance of 10, a move of 6 across and 3 down makes 9 and starts nothing.
    if ((at - *pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    dragging_ = true;
    s->first->startPaneDrag(s->second, at);
    return;
  }
  s->first->updatePaneDrag(at);
}

void TyDragRegion::mouseReleaseEvent(QMouseEvent*) {
  pressedAt_.reset();
  // A plain click ends here. The flag is cleared before the split pane is told, because the
  // reorder callback may rebuild the panes.
  if (!std::exchange(dragging_, false)) return;
  if (const auto s = scope()) s->first->endPaneDrag();
}

}  // namespace vellumo::kits
