#include "kits/tessary/tree/ui/ty_tree_accessible.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>

#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/tree/ui/ty_tree_view.h"

namespace vellumo::kits {
namespace {

class RowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  RowAccessible(TyTreeView* view, int index) : view_(view), index_(index) {}

  bool isValid() const override { return view_ && index_ < int(view_->rows().rows.size()); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return view_ ? QAccessible::queryAccessibleInterface(view_) : nullptr; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::TreeItem; }
  void setText(QAccessible::Text, const QString&) override {}

  QString text(QAccessible::Text t) const override {
    if (!isValid() || t != QAccessible::Name) return {};
    return view_->rowLabel(index_);
  }
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = view_->rowBox(index_).toAlignedRect();
    return QRect(view_->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    const TyTreeRow& row = view_->rows().rows[std::size_t(index_)];
    s.selectable = true;
    s.selected = row.selected;
    s.focusable = true;
    s.focused = view_->hasFocus() && view_->focusedItem() == row.item;
    s.expandable = row.hasChildren;
    s.expanded = row.expanded;
    s.collapsed = row.hasChildren && !row.expanded;
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override {
    if (!isValid()) return {};
    QStringList names{pressAction()};
    if (view_->rows().rows[std::size_t(index_)].hasChildren) names << toggleAction();
    return names;
  }
  QString localizedActionName(const QString& name) const override {
    if (name == toggleAction() && isValid()) {
      const auto& texts = TessaryTexts::of(view_);
      return view_->rows().rows[std::size_t(index_)].expanded ? texts.collapse() : texts.expand();
    }
    return QAccessibleActionInterface::localizedActionName(name);
  }
  void doAction(const QString& name) override {
    if (!isValid()) return;
    if (name == pressAction()) view_->activateRow(index_);
    else if (name == toggleAction()) view_->toggleRow(index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<TyTreeView> view_;
  int index_;
};

class TreeAccessible final : public QAccessibleWidget {
 public:
  explicit TreeAccessible(TyTreeView* view) : QAccessibleWidget(view, QAccessible::Tree) {}
  ~TreeAccessible() override {
    for (const QAccessible::Id id : std::as_const(rows_)) QAccessible::deleteAccessibleInterface(id);
  }
  TyTreeView* view() const { return static_cast<TyTreeView*>(widget()); }

  int childCount() const override { return int(view()->rows().rows.size()) + QAccessibleWidget::childCount(); }
  QAccessibleInterface* child(int index) const override {
    const int rows = int(view()->rows().rows.size());
    if (index >= rows) return QAccessibleWidget::child(index - rows);
    if (index < 0) return nullptr;
    auto it = rows_.constFind(index);
    if (it != rows_.constEnd()) return QAccessible::accessibleInterface(*it);
    auto* row = new RowAccessible(view(), index);
    rows_.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (auto it = rows_.constBegin(); it != rows_.constEnd(); ++it) {
      if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
    }
    const int own = QAccessibleWidget::indexOfChild(child);
    return own < 0 ? -1 : own + int(view()->rows().rows.size());
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return widget()->accessibleName();
    return QAccessibleWidget::text(t);
  }

 private:
  mutable QHash<int, QAccessible::Id> rows_;
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  if (auto* view = dynamic_cast<TyTreeView*>(object)) return new TreeAccessible(view);
  return nullptr;
}

}  // namespace

void ensureTreeAccessibility() {
  static const bool installed = (QAccessible::installFactory(factory), true);
  (void)installed;
}

}  // namespace vellumo::kits
