/*
 * Hosts the owner's editor for one cell position, with the selection border stacked over it. bind
 * comes first: it stores the position, has the table's cellEditor build the content, filters its
 * events and lays it out. Later calls to refresh only read the controller and the table again to
 * update the border. Mouse events reach the table by two routes, the filter on the content and the
 * cell's own handlers, and firstSight lets each event through once. retire ends the cell's life.
 */
#include "kits/tessary/table/ui/ty_data_cell.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QApplication>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/table/ui/ty_data_table.h"
#include "kits/tessary/table/ui/ty_grid_layer.h"
#include "kits/tessary/table/ui/ty_table_accessible.h"
#include "kits/tessary/ty_colors.h"

namespace vellumo::kits {
namespace {

// The selection border, over the content.
class TyCellBorder final : public QWidget {
 public:
  TyCellBorder(QWidget* parent, TyDataTable* table) : QWidget(parent), table_(table) {
    // The border covers the whole content, so without this it would take the clicks meant for the
    // editor.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    TyGridLayer::paintSelection(p, QRectF(rect()), FwTheme::of(this), table_->isTableFocused());
  }

 private:
  TyDataTable* table_;
};

// A data cell as assistive technology sees it: selected while active, and
// a press action that selects and activates it as a click would.
class TyDataCellAccessible final : public QAccessibleWidget {
 public:
  explicit TyDataCellAccessible(TyDataCell* cell) : QAccessibleWidget(cell, QAccessible::Cell), cell_(cell) {}
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.selectable = true;
    s.selected = cell_->state().active;
    return s;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction()) cell_->accessibilityTap();
  }

 private:
  TyDataCell* cell_;
};

}  // namespace

TyDataCell::TyDataCell(TyDataTable* table, QWidget* layer, bool frozen)
    : QWidget(layer), table_(table), frozen_(frozen), border_(new TyCellBorder(this, table)) {
  setFocusPolicy(Qt::NoFocus);
  installAccessibleFor<TyDataCell, TyDataCellAccessible>();
  border_->hide();
}

TyCellState TyDataCell::computeState() const {
  const TyDataTableController* c = table_->controller_;
  TyCellState s;
  // An empty selection compares unequal to every position, so it needs no test of its own.
  s.active = c && c->selected() == position_;
  s.editing = c && c->editing() == position_;
  s.rowHovered = table_->hoveredRow() == position_.row;
  return s;
}

void TyDataCell::bind(const TyCellPosition& position, bool frozen) {
  position_ = position;
  frozen_ = frozen;
  // The state is computed before the builder runs, because the builder receives it.
  state_ = computeState();
  tableFocused_ = table_->isTableFocused();
  const auto& builder = table_->params().cellEditor;
  content_ = builder ? builder(TyCellBuild{this, position_, state_, frozen_}) : nullptr;
  if (content_) {
    // The owner may build the editor under another parent or none. setParent hides a widget, which
    // is why show follows below.
    if (content_->parentWidget() != this) content_->setParent(this);
    content_->installEventFilter(this);
    placeContent();
    content_->show();
  }
  refresh();
  syncAccessibility();
}

void TyDataCell::refresh() {
  const TyCellState next = computeState();
  const bool focused = table_->isTableFocused();
  // Compared before state_ is overwritten. Hover and editing are left out because the border draws
  // from neither.
  const bool changed = next.active != state_.active || focused != tableFocused_;
  state_ = next;
  tableFocused_ = focused;
  border_->setVisible(state_.active);
  // The content joins the cell after the border and would otherwise lie on top of it.
  border_->raise();
  if (changed) border_->update();
}

void TyDataCell::retire() {
  // The focus held inside the editor returns to the table, not to whatever
  // Qt would pick when it hides.
  QWidget* focus = QApplication::focusWidget();
  if (focus && (focus == this || isAncestorOf(focus))) table_->focusNode()->setFocus();
  hide();
  // Deletion waits for the event loop, so code of this cell or its editor that is still on the
  // call stack keeps a valid object.
  deleteLater();
}

void TyDataCell::placeContent() {
  // With a grid line of 1, a cell of 100 by 30 gives its content and border 99 by 29, and the line
  // at the right and bottom stays uncovered.
  const QRect inner = rect().adjusted(0, 0, -kTyTableGridLine, -kTyTableGridLine);
  if (content_) content_->setGeometry(inner);
  border_->setGeometry(inner);
}

void TyDataCell::syncAccessibility() {
  if (!QAccessible::isActive()) return;
  QAccessible::State changed;
  // In this event the flag names which state changed, not its new value; the value comes from
  // TyDataCellAccessible::state.
  changed.selected = true;
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
}

void TyDataCell::accessibilityTap() { table_->accessibilityTap(position_); }

void TyDataCell::resizeEvent(QResizeEvent*) { placeContent(); }

void TyDataCell::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect().adjusted(0, 0, -kTyTableGridLine, -kTyTableGridLine), FwTheme::of(this).background.toQColor());
}

bool TyDataCell::firstSight(const QMouseEvent& event) {
  // A press the content ignored comes up to the cell after the filter saw it.
  const Sighting now{event.type(), event.timestamp(), event.globalPosition()};
  // The type is compared too, so a press and its release at the same spot both count.
  if (now == lastSeen_) return false;
  lastSeen_ = now;
  return true;
}

void TyDataCell::mousePressEvent(QMouseEvent* event) {
  if (firstSight(*event)) table_->cellPressed(position_, *event);
  // Accepted even when it was a repeat sighting, so the event does not travel on to the layer
  // behind the cell.
  event->accept();
}

void TyDataCell::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt reports a second quick press as a double click; the table decides
  // by its own rule.
  if (firstSight(*event)) table_->cellPressed(position_, *event);
  event->accept();
}

void TyDataCell::mouseReleaseEvent(QMouseEvent* event) {
  if (firstSight(*event)) table_->cellReleased(position_, *event);
  event->accept();
}

bool TyDataCell::eventFilter(QObject* watched, QEvent* event) {
  // Presses the content handles itself still reach the pointer rules.
  if (watched == content_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (firstSight(*static_cast<QMouseEvent*>(event))) table_->cellPressed(position_, *static_cast<QMouseEvent*>(event));
        break;
      case QEvent::MouseButtonRelease:
        if (firstSight(*static_cast<QMouseEvent*>(event))) table_->cellReleased(position_, *static_cast<QMouseEvent*>(event));
        break;
      default:
        break;
    }
  }
  // The filter only watches: returning false lets the content handle the same press, for instance
  // to place its text cursor.
  return false;
}

}  // namespace vellumo::kits
