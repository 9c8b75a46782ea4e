/*
 * Presents rows that a control paints itself as accessible children, placed ahead of its real
 * child widgets. A row's interface is made on first request and its id kept in rows_ by index, so
 * later requests find the same object. With 3 rows, child 4 is the base class's child 1, and
 * indexOfChild() adds the 3 back.
 */
#include "kits/runtime/ui/painted_rows_accessible.h"

#include <QtWidgets/QWidget>

namespace vellumo::kits {

// A registered row can outlast the row it stands for, so the index is compared with the present
// count on each call; at a count of 3, index 3 is out.
bool PaintedRowAccessible::isValid() const { return control_ && index_ >= 0 && index_ < rowCountNow(); }

QWindow* PaintedRowAccessible::window() const { return control_ ? control_->window()->windowHandle() : nullptr; }

QAccessibleInterface* PaintedRowAccessible::parent() const {
  return control_ ? QAccessible::queryAccessibleInterface(control_) : nullptr;
}

void* PaintedRowAccessible::interface_cast(QAccessible::InterfaceType type) {
  return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QRect PaintedRowAccessible::rect() const {
  if (!isValid()) return {};
  const QRect local = localRect();
  // Accessibility rectangles are in screen coordinates, so the corner is mapped while the size
  // stays as it is.
  return QRect(control_->mapToGlobal(local.topLeft()), local.size());
}

PaintedRowsAccessible::~PaintedRowsAccessible() {
  for (const QAccessible::Id id : std::as_const(rows_)) QAccessible::deleteAccessibleInterface(id);
}

int PaintedRowsAccessible::childCount() const { return rowCount() + QAccessibleWidget::childCount(); }

QAccessibleInterface* PaintedRowsAccessible::child(int index) const {
  const int rows = rowCount();
  if (index < 0) return nullptr;
  if (index >= rows) return QAccessibleWidget::child(index - rows);
  if (const auto it = rows_.constFind(index); it != rows_.constEnd()) return QAccessible::accessibleInterface(*it);
  PaintedRowAccessible* row = makeRow(index);
  // Registering hands the interface to Qt's cache, which is why only the id is kept and the
  // destructor deletes by id.
  rows_.insert(index, QAccessible::registerAccessibleInterface(row));
  return row;
}

int PaintedRowsAccessible::indexOfChild(const QAccessibleInterface* child) const {
  for (auto it = rows_.constBegin(); it != rows_.constEnd(); ++it) {
    if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
  }
  const int own = QAccessibleWidget::indexOfChild(child);
  return own < 0 ? -1 : own + rowCount();
}

QString PaintedRowsAccessible::text(QAccessible::Text t) const {
  if (t == QAccessible::Name && !widget()->accessibleName().isEmpty()) return widget()->accessibleName();
  return QAccessibleWidget::text(t);
}

}  // namespace vellumo::kits
