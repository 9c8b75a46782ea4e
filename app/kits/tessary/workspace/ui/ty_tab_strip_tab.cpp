/*
 * Draws one tab, tracks its hover, focus and drag state, and passes clicks, close requests, menus,
 * arrow keys and drags to the strip. setItem must come first: it supplies the item and index that
 * the handlers use later. A left press records a start point, a move past the drag distance starts
 * a drag on the strip, and the release ends it; the strip answers with setDragged and slideTo,
 * which put the tab in place.
 */
#include "kits/tessary/workspace/ui/ty_tab_strip_tab.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>

#include "kits/fenwyk/fenwyk_texts.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_borders.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_keys.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_paint.h"
#include "kits/tessary/ui/ty_tooltip.h"

namespace vellumo::kits {
namespace {

constexpr double kOuter = 2, kInsetLeft = 8, kInsetRight = 2, kTabRadius = 8;
constexpr double kTabIconBox = 16, kIconGap = 6, kCloseSlot = 24, kCloseSize = 20;

}  // namespace

TyTabStripTab::TyTabStripTab(TyTabStrip* strip, QWidget* parent)
    : TyInteractive(parent), strip_(strip), close_(new TyIconButton(FwIcons::close, QString(), this, kCloseSize)) {
  setPainter([this](QPainter& p, const QRectF& box, const TyInteractionStates& s) { draw(p, box, s); });
  setIsButton(true);
  // Kept out of the focus order; assistive technology gets closing as a custom action of the tab
  // instead.
  close_->setSkipTraversal(true);
  close_->hide();
  setOnHoverChanged([this](bool hovered) {
    hovered_ = hovered;
    syncClose();
  });
  // The motion runs from 0 to 1 and is mapped onto the path: from 100 to 250, a value of 0.5 gives
  // 175. y is left to the strip's layout.
  slide_.setOnTick([this] { move(int(std::round(slideFrom_ + (slideTo_ - slideFrom_) * slide_.value())), y()); });
}

void TyTabStripTab::setItem(const TyTabStripItem& item, int index, int count, bool active) {
  item_ = item;
  index_ = index;
  count_ = count;
  active_ = active;
  setSelected(active);
  const TessaryTexts& texts = TessaryTexts::of(this);
  close_->setTooltip(texts.closeTabTooltip());
  if (strip_) close_->setShortcut(strip_->actions().closeTabShortcut);
  TyTooltip::attach(this, item.tooltip.isEmpty() ? item.title : item.tooltip, std::nullopt, true);
  const QString id = item.id;
  // Holds the strip and the id but not the tab, which the owner may drop while it handles the
  // selection.
  setOnPressed([strip = strip_, id] {
    if (strip && strip->actions().onSelect) strip->actions().onSelect(id);
  });
  close_->setOnPressed([this] { requestClose(); });
  setOnContextMenu([this](QPoint at) {
    if (strip_) strip_->openMenu(index_, at);
  });
  syncAccessible();
  update();
}

void TyTabStripTab::syncAccessible() {
  // The announced position counts from 1, so index 0 of three tabs is given as 1 and 3.
  setSemanticLabel(FenwykTexts::of(this).tabPositionLabel(item_.title, index_ + 1, count_));
  setAccessibleDescription(item_.isPreview ? TessaryTexts::of(this).preview() : QString());
  setCustomActions({{TessaryTexts::of(this).closeTabTooltip(), [this] { requestClose(); }, {}}});
}

void TyTabStripTab::requestClose() const {
  // A copy: the owner may drop this tab while it handles the request.
  const QString id = item_.id;
  if (strip_ && strip_->actions().onClose) strip_->actions().onClose(id);
}

void TyTabStripTab::setDragged(bool dragged) {
  dragged_ = dragged;
  syncClose();
  update();
}

void TyTabStripTab::slideTo(double left, std::chrono::milliseconds duration) {
  // The strip calls this on each drag step, often with an unchanged target; restarting a slide
  // already heading there would reset its progress.
  if (slideTo_ == left && (slide_.isRunning() || x() == int(std::round(left)))) return;
  // Starts from the current place, so a new target in mid-slide causes no jump.
  slideFrom_ = x();
  slideTo_ = left;
  slide_.run(0, 1, duration, CubicBezier::linear());
}

void TyTabStripTab::syncClose() { close_->setVisible(hovered_ || hasFocus() || dragged_); }

void TyTabStripTab::resizeEvent(QResizeEvent*) {
  const double right = width() - kOuter - kInsetRight;
  // At width 200, right is 196, the slot starts at 172 and the 20-point button sits at 174.
  close_->move(int(right - kCloseSlot + (kCloseSlot - kCloseSize) / 2), int((height() - kCloseSize) / 2));
}

void TyTabStripTab::focusInEvent(QFocusEvent* event) {
  TyInteractive::focusInEvent(event);
  syncClose();
}

void TyTabStripTab::focusOutEvent(QFocusEvent* event) {
  TyInteractive::focusOutEvent(event);
  syncClose();
}

void TyTabStripTab::draw(QPainter& p, const QRectF& full, const TyInteractionStates& s) {
  const FwTheme t = FwTheme::of(this);
  const QRectF box = full.adjusted(kOuter, 0, -kOuter, 0);
  std::optional<FwColor> fill;
  if (active_) {
    fill = t.background;
  } else if (s.hovered || dragged_) {
    fill = TyColors::hoverOverlay(t);
  }
  QPainterPath shape;
  // The rounded rectangle reaches 8 points below the box and the clip cuts that part off, which
  // leaves only the top corners round.
  shape.addRoundedRect(box.adjusted(0, 0, 0, kTabRadius), kTabRadius, kTabRadius);
  p.setRenderHint(QPainter::Antialiasing);
  p.save();
  p.setClipRect(box);
  if (dragged_) {
    p.fillPath(shape.translated(0, 2), t.text.withAlpha(0.10).toQColor());
  }
  if (fill) p.fillPath(shape, fill->toQColor());
  p.restore();

  double x = box.left() + kInsetLeft;
  if (item_.icon) {
    TyPaint::icon(p, this, *item_.icon, QRectF(x, box.center().y() - 8, kTabIconBox, kTabIconBox),
                  active_ ? t.icon : t.textSecondary);
  }
  // Advances without an icon too, so titles start at the same offset in each tab.
  x += kTabIconBox + kIconGap;
  FwTextStyle style = active_ ? TyText::bodyStrong(this).withColor(t.text) : TyText::body(this).withColor(t.textSecondary);
  style.italic = item_.isPreview;
  // The close slot is reserved even while the button is hidden, so the title does not shift on
  // hover. At width 200 the title runs from 32 to 172.
  const double titleRight = box.right() - kInsetRight - kCloseSlot;
  TyPaint::text(p, QRectF(x, box.top(), std::max(0.0, titleRight - x), box.height()), item_.title, style);
  if (showDivider_) p.fillRect(QRectF(full.right() - 1, 8, 1, full.height() - 16), t.divider.toQColor());
  if (s.focused) TyBorders::focus(this).paint(p, box);
}

void TyTabStripTab::mousePressEvent(QMouseEvent* event) {
  middle_.press(event->buttons());
  if (event->button() == Qt::LeftButton) {
    // Global, because the tab moves during the drag and its local coordinates move with it.
    pressAt_ = event->globalPosition();
    lastX_ = event->globalPosition().x();
  }
  if (event->button() == Qt::MiddleButton) {
    // Accepted so that the matching release comes to this tab.
    event->accept();
    return;
  }
  TyInteractive::mousePressEvent(event);
}

void TyTabStripTab::mouseMoveEvent(QMouseEvent* event) {
  if (!pressAt_ || !(event->buttons() & Qt::LeftButton) || !strip_) return TyInteractive::mouseMoveEvent(event);
  const QPointF at = event->globalPosition();
  if (!dragging_) {
    if (std::abs(at.x() - pressAt_->x()) < QApplication::startDragDistance()) return;
    dragging_ = true;
    strip_->startDrag(index_);
  }
  // On the first step lastX_ still holds the press position, so the distance covered before the
  // threshold is not lost: a press at 300 and a drag starting at 312 give 12, then a move to 315
  // gives 3.
  const double dx = at.x() - std::exchange(lastX_, at.x());
  strip_->dragBy(dx, at.toPoint());
}

void TyTabStripTab::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    if (middle_.release()) requestClose();
    return;
  }
  middle_.release();
  pressAt_.reset();
  if (std::exchange(dragging_, false)) {
    // A drag is no tap: the press ends outside the tab, so it does not activate.
    QMouseEvent outside(QEvent::MouseButtonRelease, QPointF(-1, -1), event->globalPosition(), Qt::LeftButton,
                        event->buttons(), event->modifiers());
    TyInteractive::mouseReleaseEvent(&outside);
    // Comes last, since it may call the owner, who may replace the tabs.
    if (strip_) strip_->endDrag();
    return;
  }
  TyInteractive::mouseReleaseEvent(event);
}

void TyTabStripTab::keyPressEvent(QKeyEvent* event) {
  // With a modifier held, the arrow keys are left to the base class.
  const bool modified = Keys::isAltPressed() || (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier | Qt::ControlModifier));
  if (!modified && strip_ && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
    strip_->focusNeighbour(index_, event->key() == Qt::Key_Left ? -1 : 1);
    event->accept();
    return;
  }
  TyInteractive::keyPressEvent(event);
}

}  // namespace vellumo::kits
