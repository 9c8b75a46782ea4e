// PaintedRowsAccessible: assistive technology for a control that paints
// its rows instead of making a widget of each (long lists, trees).
//
// The control answers as its container (a list, a tree) whose first
// children are the rows, each a PaintedRowAccessible made on first ask and
// kept, registered with Qt, until the control goes. A row knows its control
// and index only; the subclass reads what it shows from the control.
//
//   class RowA11y : public PaintedRowAccessible { ... role, text, state, actions ... };
//   class ListA11y : public PaintedRowsAccessible {
//     int rowCount() const override { return list()->rows(); }
//     PaintedRowAccessible* makeRow(int i) const override { return new RowA11y(widget(), i); }
//   };
#pragma once
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>

namespace vellumo::kits {

class PaintedRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  PaintedRowAccessible(QWidget* control, int index) : control_(control), index_(index) {}

  // Valid while the control lives and still has a row at the index.
  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}
  void* interface_cast(QAccessible::InterfaceType type) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
  QRect rect() const override;

 protected:
  // The row's rectangle in the control's coordinates.
  virtual QRect localRect() const = 0;
  // The number of rows the control has now.
  virtual int rowCountNow() const = 0;

  QPointer<QWidget> control_;
  int index_;
};

class PaintedRowsAccessible : public QAccessibleWidget {
 public:
  PaintedRowsAccessible(QWidget* control, QAccessible::Role role) : QAccessibleWidget(control, role) {}
  ~PaintedRowsAccessible() override;

  virtual int rowCount() const = 0;
  // A new interface for row `index` (registered and kept by this one).
  virtual PaintedRowAccessible* makeRow(int index) const = 0;

  // The rows first, then the control's own child widgets.
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QString text(QAccessible::Text t) const override;

 private:
  mutable QHash<int, QAccessible::Id> rows_;
};

}  // namespace vellumo::kits
