/*
 * Answers accessibility queries for the tree view from its current rows. The installed factory
 * creates the tree interface, which counts rows and makes a row interface for a given index; that
 * one reads its state from the view and sends press and toggle back to it.
 */
#include "kits/tessary/tree/ui/ty_tree_accessible.h"

#include "kits/runtime/ui/painted_rows_accessible.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/tree/ui/ty_tree_view.h"

namespace vellumo::kits {
namespace {

class RowAccessible final : public PaintedRowAccessible {
 public:
  using PaintedRowAccessible::PaintedRowAccessible;

  TyTreeView* view() const { return static_cast<TyTreeView*>(control_.data()); }
  // Indexes without a bounds check, so the name, state and action methods test isValid() first.
  const TyTreeRow& row() const { return view()->rows().rows[std::size_t(index_)]; }

  QAccessible::Role role() const override { return QAccessible::TreeItem; }
  QString text(QAccessible::Text t) const override {
    return isValid() && t == QAccessible::Name ? view()->rowLabel(index_) : QString();
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    s.selectable = true;
    s.selected = row().selected;
    s.focusable = true;
    // The view remembers its focused item after losing keyboard focus, so both conditions are
    // needed.
    s.focused = view()->hasFocus() && view()->focusedItem() == row().item;
    s.expandable = row().hasChildren;
    s.expanded = row().expanded;
    // A leaf reports neither expanded nor collapsed.
    s.collapsed = row().hasChildren && !row().expanded;
    return s;
  }
  QStringList actionNames() const override {
    if (!isValid()) return {};
    QStringList names{pressAction()};
    if (row().hasChildren) names << toggleAction();
    return names;
  }
  QString localizedActionName(const QString& name) const override {
    // The action is named after what it would do now: an expanded row offers collapse.
    if (name == toggleAction() && isValid()) {
      const auto& texts = TessaryTexts::of(view());
      return row().expanded ? texts.collapse() : texts.expand();
    }
    return QAccessibleActionInterface::localizedActionName(name);
  }
  void doAction(const QString& name) override {
    if (!isValid()) return;
    // Press takes the same path as a plain click, so it also moves focus to the row.
    if (name == pressAction()) view()->activateRow(index_);
    else if (name == toggleAction()) view()->toggleRow(index_);
  }

 protected:
  QRect localRect() const override { return view()->rowBox(index_).toAlignedRect(); }
  int rowCountNow() const override { return int(view()->rows().rows.size()); }
};

class TreeAccessible final : public PaintedRowsAccessible {
 public:
  explicit TreeAccessible(TyTreeView* view) : PaintedRowsAccessible(view, QAccessible::Tree) {}
  int rowCount() const override { return int(static_cast<TyTreeView*>(widget())->rows().rows.size()); }
  PaintedRowAccessible* makeRow(int index) const override { return new RowAccessible(widget(), index); }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  if (auto* view = dynamic_cast<TyTreeView*>(object)) return new TreeAccessible(view);
  return nullptr;
}

}  // namespace

void ensureTreeAccessibility() {
  // The comma expression lets a void call initialise the static, so later calls install nothing.
  static const bool installed = (QAccessible::installFactory(factory), true);
  (void)installed;
}

}  // namespace vellumo::kits
