/*
 * Builds rows of text-action buttons and works out where a floating row goes. Each item becomes a
 * button holding its own copy of the item, and the row sits in a scroll area inside a painted
 * pill. The floating toolbar wraps one such pill and gets its size and position from place(),
 * which reads the pill's size hint. An empty item list leaves the inner pointers null, so the
 * methods that use them test for that first.
 */
#include "kits/fenwyk/ui/fw_text_toolbars.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/fenwyk/ui/fw_paint.h"
#include "kits/runtime/ui/kit_accessible.h"

namespace vellumo::kits {
namespace {
constexpr int kBarHeight = 40;
}  // namespace

FwToolbarButton::FwToolbarButton(const FwToolbarItem& item, FwToolbarPosition position, QWidget* parent)
    : QWidget(parent), item_(item), label_(fwToolbarLabel(item)), padding_(fwToolbarPadding(position)) {
  setCursor(Qt::PointingHandCursor);
  setAccessibleRole(this, QAccessible::Button);
  setAccessibleLabel(this, label_);
}

void FwToolbarButton::press() {
  if (item_.onPressed) {
    // Runs a copy, because an action may close the toolbar and destroy this button, and item_ with
    // it, before the call returns.
    auto callback = item_.onPressed;
    callback();
  }
}

QSize FwToolbarButton::sizeHint() const {
  const QFontMetricsF m(FwText::body(this).withWeight(500).font());
  // Rounded up so that a fractional advance is not cut: paddings of 16 and an advance of 40.3 give
  // 73. The font must stay the same as in paintEvent(), or the text no longer fits the width.
  return {int(std::ceil(padding_.left + m.horizontalAdvance(label_) + padding_.right)), kBarHeight};
}

void FwToolbarButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const FwTheme theme = FwTheme::of(this);
  fwDrawText(p, QRectF(padding_.left, 0, width() - padding_.left - padding_.right, height()), label_,
             FwText::body(this).withWeight(500).withColor(theme.onAccent).withEllipsis(false));
}

void FwToolbarButton::mouseReleaseEvent(QMouseEvent* event) {
  // Dragging off the button before letting go cancels the action.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) press();
}

FwInlineBar::FwInlineBar(const std::vector<FwToolbarItem>& items, QWidget* parent) : QWidget(parent) {
  if (items.empty()) {
    setFixedSize(0, 0);
    return;
  }
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  row_ = new QWidget;
  row_->setAutoFillBackground(false);
  auto* layout = new QHBoxLayout(row_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Keeps the row at its full natural width when the bar is narrower, so the buttons scroll
  // instead of being squeezed.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  const int n = int(items.size());
  for (int i = 0; i < n; ++i) {
    auto* b = new FwToolbarButton(items[std::size_t(i)], fwToolbarPosition(i, n), row_);
    layout->addWidget(b);
    buttons_.push_back(b);
  }
  // Comes after the layout is filled, and hands the parentless row_ to the scroll area, which then
  // owns it.
  scroll_->setWidget(row_);
}

QSize FwInlineBar::sizeHint() const {
  if (!row_) return {0, 0};
  // At most the window's width less 16; beyond that the strip scrolls.
  const int limit = std::max(0, (window() ? window()->width() : row_->sizeHint().width() + 16) - 16);
  // In a window 400 wide, a row of 500 is cut to 384, while a row of 200 keeps its width.
  return {std::min(row_->sizeHint().width(), limit), kBarHeight};
}

void FwInlineBar::resizeEvent(QResizeEvent*) {
  // The scroll area is in no layout, so it has to follow the bar's size here.
  if (scroll_) scroll_->setGeometry(rect());
}

void FwInlineBar::paintEvent(QPaintEvent*) {
  if (!row_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  fwFillRounded(p, rect(), height() / 2.0, FwTheme::of(this).accent);
}

FwTextSelectionToolbar::FwTextSelectionToolbar(QPoint primaryAnchor, std::optional<QPoint> secondaryAnchor,
                                               const std::vector<FwToolbarItem>& items, QWidget* parent)
    : QWidget(parent), primary_(primaryAnchor), secondary_(secondaryAnchor) {
  setAttribute(Qt::WA_TranslucentBackground);
  if (items.empty()) {
    setFixedSize(0, 0);
    return;
  }
  bar_ = new FwInlineBar(items, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar_);
}

QRect FwTextSelectionToolbar::placement(QSize size, QPoint primary, std::optional<QPoint> secondary, QRect area) {
  constexpr int gap = 8;
  const QPoint below = secondary.value_or(primary);
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires; a toolbar too wide for the area starts 8 in from the left. For a width of 100, an
  // anchor x of 20 and an area starting at 0, the centred -30 becomes 8.
  const int x = std::clamp(primary.x() - size.width() / 2, area.left() + 8, std::max(area.left() + 8, area.right() - 8 - size.width()));
  const int aboveTop = primary.y() - gap - size.height();
  // With a height of 40 and an area top of 0, an anchor y of 30 gives -18, so the toolbar goes
  // below; an anchor y of 48 gives 0 and still fits above.
  const int top = aboveTop >= area.top() ? aboveTop : below.y() + gap;
  return {QPoint(x, top), size};
}

void FwTextSelectionToolbar::place(QRect area) {
  if (!bar_) return;
  setGeometry(placement(bar_->sizeHint(), primary_, secondary_, area));
}

}  // namespace vellumo::kits
