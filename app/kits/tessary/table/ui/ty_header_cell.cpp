/*
 * Draws a column's header, opens its menu from clicks and resizes the column through a grip at the
 * right edge. bind() ties the cell and its grip to a column index; until then the index is -1 and
 * nothing is painted. The grip reports a drag to the table as a begin, a series of increments and
 * an end, while its accessible object uses adjustWidth(). Neither stores a width: both read it
 * back from the table's geometry.
 */
#include "kits/tessary/table/ui/ty_header_cell.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAccessibleWidget>

#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/table/ui/ty_data_table.h"
#include "kits/tessary/table/ui/ty_table_accessible.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_platform.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_interactive.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {
namespace {

constexpr double kPadding = 8, kIcon = 16, kIconGap = 6, kTrailingGap = 4;

// The grip as assistive technology sees it: a value in 80..800 stepped by
// 16 points, with increase and decrease actions.
class TyResizeGripAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit TyResizeGripAccessible(TyResizeGrip* grip) : QAccessibleWidget(grip, QAccessible::Slider), grip_(grip) {}

  // Adds the value interface and leaves the other kinds to the base class.
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QString text(QAccessible::Text t) const override {
    const auto& columns = grip_->table()->tableGeometry().columns();
    const int c = grip_->column();
    // The index can be out of range, as it is before setColumn(); the base class then supplies the
    // name.
    if (t == QAccessible::Name && c >= 0 && c < int(columns.size())) {
      return TessaryTexts::of(grip_).resizeColumn(columns[std::size_t(c)].label);
    }
    if (t == QAccessible::Value) return QString::number(grip_->shownWidth());
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
  void doAction(const QString& name) override {
    if (name == increaseAction()) grip_->table()->adjustWidth(grip_->column(), TyColumnWidths::kStep);
    else if (name == decreaseAction()) grip_->table()->adjustWidth(grip_->column(), -TyColumnWidths::kStep);
  }

  QVariant currentValue() const override { return grip_->shownWidth(); }
  void setCurrentValue(const QVariant& value) override {
    // adjustWidth() takes a change, not a width: a request for 248 while 200 is shown passes 48.
    grip_->table()->adjustWidth(grip_->column(), value.toDouble() - grip_->shownWidth());
  }
  // Both bounds are computed from the current width on each query, so they can shift after a
  // resize.
  QVariant maximumValue() const override { return TyColumnWidths::increased(grip_->shownWidth()); }
  QVariant minimumValue() const override { return TyColumnWidths::decreased(grip_->shownWidth()); }
  QVariant minimumStepSize() const override { return TyColumnWidths::kStep; }

 private:
  TyResizeGrip* grip_;
};

}  // namespace

TyHeaderCell::TyHeaderCell(TyDataTable* table, QWidget* layer, bool frozen)
    : QWidget(layer), table_(table), frozen_(frozen), grip_(new TyResizeGrip(table, this)) {
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleRole(this, QAccessible::ColumnHeader);
  menuRule_.setEnabled(true);
}

// May be called again to move the cell to another column. The index must be valid, because at()
// does not accept one outside the column list.
void TyHeaderCell::bind(int column) {
  column_ = column;
  grip_->setColumn(column);
  const TyDataColumn& c = table_->tableGeometry().columns().at(std::size_t(column));
  setAccessibleLabel(this, c.semanticLabel.isEmpty() ? c.label : c.semanticLabel);
  if (trailing_) trailing_->deleteLater();
  trailing_ = c.trailing ? c.trailing(this) : nullptr;
  if (trailing_) {
    trailing_->setParent(this);
    // A child added to a parent already on screen stays hidden until it is shown explicitly.
    trailing_->show();
  }
  // The new trailing view is stacked above older children; raising the grip keeps the right edge
  // draggable where the two overlap.
  grip_->raise();
  placeChildren();
  update();
}

// Hides at once but is freed later by the event loop, so a handler still running in this cell can
// finish. Callers should drop their pointer.
void TyHeaderCell::retire() {
  hide();
  deleteLater();
}

void TyHeaderCell::placeChildren() {
  const QRect inner = rect().adjusted(0, 0, -kTyTableGridLine, -kTyTableGridLine);
  // QRect::right() is the last pixel inside, hence the + 1. For an inner width of 120 it is 119,
  // so the grip starts at 112 and fills the last 8 pixels.
  grip_->setGeometry(inner.right() + 1 - TyResizeGrip::kWidth, inner.top(), TyResizeGrip::kWidth, inner.height());
  if (trailing_) {
    // A hint larger than the cell is cut to fit, which keeps the centring offset below from going
    // negative.
    const QSize hint = trailing_->sizeHint().boundedTo(inner.size());
    const int x = inner.right() + 1 - int(kPadding) - hint.width();
    trailing_->setGeometry(x, inner.top() + (inner.height() - hint.height()) / 2, hint.width(), hint.height());
  }
}

void TyHeaderCell::resizeEvent(QResizeEvent*) { placeChildren(); }

void TyHeaderCell::paintEvent(QPaintEvent*) {
  // Covers a cell not yet bound and one whose column has since gone from the table.
  if (column_ < 0 || column_ >= table_->tableGeometry().columnCount()) return;
  const TyDataColumn& c = table_->tableGeometry().columns()[std::size_t(column_)];
  const FwTheme theme = FwTheme::of(this);
  QPainter p(this);
  const QRectF inner = QRectF(rect()).adjusted(0, 0, -kTyTableGridLine, -kTyTableGridLine);
  // The layer beneath draws the grid lines; the strip left unpainted here lets them show.
  p.setClipRect(inner);
  p.fillRect(inner, theme.background.toQColor());
  if (hovered_) p.fillRect(inner, TyColors::hoverOverlay(theme).toQColor());
  double x = inner.left() + kPadding;
  if (c.icon) {
    TyPaint::icon(p, this, *c.icon, QRectF(x, inner.center().y() - kIcon / 2, kIcon, kIcon), theme.textSecondary);
    x += kIcon + kIconGap;
  }
  double right = inner.right() - kPadding;
  if (trailing_) right = trailing_->geometry().left() - kTrailingGap;
  FwTextStyle style = TyText::label(this);
  style.color = theme.textSecondary;
  // A narrow column can leave no room: with an icon and an inner width of 30, x is 8 + 16 + 6 = 30
  // but right is 22, so the width is clamped to 0.
  TyPaint::text(p, QRectF(x, inner.top(), std::max(0.0, right - x), inner.height()), c.label, style);
}

void TyHeaderCell::enterEvent(QEnterEvent* event) {
  // The pointer has left the body cells, so no row should stay highlighted.
  table_->setHoveredRow(std::nullopt);
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void TyHeaderCell::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

void TyHeaderCell::mousePressEvent(QMouseEvent* event) {
  const TyPointerDown down = TyInteractive::pointerDownOf(event);
  pressed_ = event->button() == Qt::LeftButton;
  // The tracker sees the press of every button, because the release asks the same object whether
  // the tap may still open the menu.
  if (menuRule_.pointerDownOpensMenu(down, true, TyPlatform::isApple(this))) {
    table_->showColumnMenu(column_, event->globalPosition().toPoint(), this);
  }
  event->accept();
}

void TyHeaderCell::mouseReleaseEvent(QMouseEvent* event) {
  // A tap needs a left press that began here and a release inside the cell; Qt also delivers the
  // release when the pointer has been dragged out.
  const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (tap && menuRule_.tapActivates()) table_->showColumnMenu(column_, std::nullopt, this);
  event->accept();
}

TyResizeGrip::TyResizeGrip(TyDataTable* table, QWidget* parent) : QWidget(parent), table_(table) {
  installAccessibleFor<TyResizeGrip, TyResizeGripAccessible>();
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::SplitHCursor);
}

double TyResizeGrip::shownWidth() const {
  const auto& g = table_->tableGeometry();
  if (column_ < 0 || column_ >= g.columnCount()) return 0;
  return TyColumnWidths::rounded(g.columnWidth(column_));
}

void TyResizeGrip::paintEvent(QPaintEvent*) {
  if (!hovered_ && !dragging_) return;
  QPainter p(this);
  // Draws only the last 2 of the grip's 8 pixels, though the whole strip reacts to the pointer.
  p.fillRect(QRectF(width() - kLineWidth, 0, kLineWidth, height()), FwTheme::of(this).accent.toQColor());
}

void TyResizeGrip::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void TyResizeGrip::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

void TyResizeGrip::mousePressEvent(QMouseEvent* event) {
  // The grip claims every press, so a tap on it never opens the menu.
  event->accept();
  if (event->button() != Qt::LeftButton || dragging_) return;
  dragging_ = true;
  // Global coordinates are used because the grip moves with the column edge, which would distort
  // distances measured within it.
  lastX_ = event->globalPosition().x();
  update();
  table_->beginResize(column_);
}

void TyResizeGrip::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!dragging_) return;
  const double x = event->globalPosition().x();
  const double dx = x - lastX_;
  // Each move sends only the distance since the previous one: from 500 to 512 passes 12. A purely
  // vertical move sends nothing.
  lastX_ = x;
  if (dx != 0) table_->updateResize(column_, dx);
}

void TyResizeGrip::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Releasing another button leaves the drag running.
  if (event->button() == Qt::LeftButton) finishDrag();
}

// The flag is cleared before the table is told, so a repeated call does nothing and one
// beginResize() gets at most one endResize().
void TyResizeGrip::finishDrag() {
  if (!dragging_) return;
  dragging_ = false;
  update();
  table_->endResize(column_);
}

}  // namespace vellumo::kits
