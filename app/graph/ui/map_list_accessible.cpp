/*
 * Gives painted list rows an accessibility tree, since they have no widgets of their own. A
 * factory registered with Qt recognises the painting widget by its object name and wraps it in
 * RowsAccessible, which makes a RowAccessible for a row when first asked. Both read the
 * MapListView's model at each call and copy nothing from it, so their answers follow the current
 * rows. They hold guarded pointers, as an interface can outlive the widgets it describes.
 */
#include "graph/ui/map_list_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <map>

#include "graph/ui/map_list_view.h"
#include "graph/ui/map_texts.h"

namespace vellumo {

// The row must be in range and the model must hold data; neither is checked here. A child row gets
// the title alone, a top row also the number of its distinct neighbours.
QString mapListRowLabel(const MapListModel& model, int row, const MapCatalogues& texts) {
  const MapListRow& entry = model.rows()[std::size_t(row)];
  QString label = mapPageTitle(texts.core, model.data()->nodes[std::size_t(entry.node)].page.title);
  if (!entry.parent) label += QStringLiteral(", ") + texts.app.mapListConnectionCount(int(model.neighbours(entry.node).size()));
  return label;
}

namespace {

// Starts at the parent, so the object itself is never the answer. Gives null when no list lies
// above.
MapListView* listAbove(QObject* object) {
  for (QObject* at = object ? object->parent() : nullptr; at; at = at->parent()) {
    if (auto* list = dynamic_cast<MapListView*>(at)) return list;
  }
  return nullptr;
}

// One row; it reads the row at its index in the list as it is now, so a
// change of rows needs no new interfaces.
class RowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  RowAccessible(QWidget* rows, MapListView* list, int row) : rows_(rows), list_(list), row_(row) {}

  // A row index can pass the end when a node collapses. The interface then reports itself invalid,
  // and becomes valid again if the list grows back.
  bool isValid() const override { return rows_ && list_ && row_ < int(list_->model().rows().size()); }
  // A row has no QObject; the widget is reached through parent() instead.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return rows_ ? rows_->window()->windowHandle() : nullptr; }
  QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
    return {};
  }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(rows_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text kind) const override {
    if (kind != QAccessible::Name || !isValid()) return {};
    return mapListRowLabel(list_->model(), row_, MapCatalogues::of(rows_.data()));
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const MapListModel& model = list_->model();
    // The model measures rows from the top of the painting widget, so this rectangle is in that
    // widget's coordinates and has to be mapped to the screen.
    const QRect local(0, model.rowTop(row_), rows_->width(), model.rowHeight(row_));
    return QRect(rows_->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    const MapListModel& model = list_->model();
    const MapListRow& entry = model.rows()[std::size_t(row_)];
    state.focusable = true;
    // Keyboard focus belongs to the list, not to the row, so the cursor row counts as focused only
    // while the list has focus. It stays selected without it.
    state.focused = row_ == model.cursor() && list_->hasFocus();
    state.selected = row_ == model.cursor();
    // The same condition under which the view paints a chevron: a top row with at least one
    // neighbour. Child rows and unconnected pages report no expansion state.
    if (!entry.parent && !model.neighbours(entry.node).empty()) {
      state.expandable = true;
      state.expanded = model.expanded(entry.node);
      state.collapsed = !state.expanded;
    }
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast to the action base is needed: with two bases its address can differ from this, and
    // the caller gets a bare void pointer.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && isValid()) list_->activateRow(row_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<QWidget> rows_;
  QPointer<MapListView> list_;
  int row_;
};

class RowsAccessible final : public QAccessibleWidget {
 public:
  RowsAccessible(QWidget* rows, MapListView* list) : QAccessibleWidget(rows, QAccessible::List), list_(list) {}
  ~RowsAccessible() override {
    // Registering handed the row interfaces to Qt's cache, which knows them by id, so they are
    // released through it and not with delete.
    for (const auto& [row, id] : children_) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return list_ ? int(list_->model().rows().size()) : 0; }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // One interface per index is made and then reused, so assistive technology keeps meeting the
    // same object for a row. Entries past the present end stay in the map for when rows return.
    auto found = children_.find(index);
    if (found != children_.end()) return QAccessible::accessibleInterface(found->second);
    auto* row = new RowAccessible(widget(), list_, index);
    children_[index] = QAccessible::registerAccessibleInterface(row);
    return row;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (const auto& [row, id] : children_) {
      // A cached row beyond the current count is no longer a child, hence -1.
      if (QAccessible::accessibleInterface(id) == child) return row < childCount() ? row : -1;
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    if (!list_) return nullptr;
    const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
    const MapListModel& model = list_->model();
    for (int row = 0; row < childCount(); ++row) {
      // Only the height decides, as rows span the full width. The first row starts at 8 and is 44
      // high, so y from 8 to 51 gives row 0, while y = 3 falls in the inset and gives null.
      if (local.y() >= model.rowTop(row) && local.y() < model.rowTop(row) + model.rowHeight(row)) return child(row);
    }
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    // On an empty list the cursor is 0, which child() rejects as out of range, so the result is
    // null.
    return list_ && list_->hasFocus() ? child(list_->model().cursor()) : nullptr;
  }

 private:
  QPointer<MapListView> list_;
  mutable std::map<int, QAccessible::Id> children_;
};

// Qt offers this factory other objects too; null tells it to look elsewhere. The name alone is not
// enough: the widget must also sit under a MapListView.
QAccessibleInterface* rowsFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget || widget->objectName() != QLatin1String(kMapListRowsName)) return nullptr;
  MapListView* list = listAbove(widget);
  return list ? new RowsAccessible(widget, list) : nullptr;
}

}  // namespace

void enableMapListAccessibility() {
  // The static's initialiser runs once however many lists are made, so the factory isn't installed
  // twice.
  static const bool installed = [] {
    QAccessible::installFactory(rowsFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace vellumo
