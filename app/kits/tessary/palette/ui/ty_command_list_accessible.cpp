/*
 * Translates accessibility queries into reads of the list's layout and highlight. The factory
 * wraps a TyCommandList in a ListAccessible, whose row count is the number of layout slots and
 * which makes a RowAccessible per index. A row holds no copy of its text or state: it looks its
 * slot up by index at each query, so a rebuild shows through at once. Pressing a row goes through
 * the list's choose(), the same callback a plain click uses.
 */
#include "kits/tessary/palette/ui/ty_command_list_accessible.h"

#include "kits/runtime/ui/painted_rows_accessible.h"
#include "kits/tessary/palette/ui/ty_command_list.h"
#include "kits/tessary/tessary_texts.h"

namespace vellumo::kits {
namespace {

class RowAccessible final : public PaintedRowAccessible {
 public:
  using PaintedRowAccessible::PaintedRowAccessible;

  TyCommandList* list() const { return static_cast<TyCommandList*>(control_.data()); }
  // The index is not checked here. role(), text(), state() and the actions test isValid() first,
  // since a rebuild with fewer rows can leave a row object past the end.
  const TyCommandRowSlot& slot() const { return list()->layout().rows[std::size_t(index_)]; }
  // Null for headers and the "Load more" row, which have no item behind them; callers must rule
  // those out or test the result.
  const TyCommandItem* item() const {
    if (slot().kind != TyCommandRowKind::entry) return nullptr;
    return &list()->highlight().groups()[std::size_t(slot().group)].items[std::size_t(slot().item)];
  }

  QAccessible::Role role() const override {
    return isValid() && slot().kind == TyCommandRowKind::header ? QAccessible::StaticText : QAccessible::ListItem;
  }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    const auto& s = slot();
    if (s.kind == TyCommandRowKind::header) {
      const auto& g = list()->highlight().groups()[std::size_t(s.group)];
      return t == QAccessible::Name ? g.title.value_or(QString()) : QString();
    }
    if (s.kind == TyCommandRowKind::loadMore) {
      const auto& texts = TessaryTexts::of(list());
      return t == QAccessible::Name ? (list()->highlight().loadingMore() ? texts.loadingMore() : texts.loadMore())
                                    : QString();
    }
    const TyCommandItem* e = item();
    if (t == QAccessible::Name) {
      // A title given as styled runs is read as their joined text, so runs "Op" and "en" are
      // spoken as "Open".
      if (!e->titleSpan) return e->title;
      QString joined;
      for (const auto& run : *e->titleSpan) joined += run.text;
      return joined;
    }
    if (t == QAccessible::Description) {
      if (!e->enabled && e->disabledReason) return *e->disabledReason;
      return e->subtitle.value_or(QString());
    }
    return {};
  }
  QAccessible::State state() const override {
    QAccessible::State st;
    if (!isValid()) {
      st.invalid = true;
      return st;
    }
    if (slot().kind == TyCommandRowKind::header) return st;
    st.selectable = true;
    // With nothing highlighted the comparison is false, so no row is reported as selected.
    st.selected = list()->highlight().highlightedId() == list()->idAt(index_);
    const TyCommandItem* e = item();
    // The "Load more" row has no item; it counts as disabled while a load is running, which also
    // takes away its press action.
    st.disabled = e ? !e->enabled : list()->highlight().loadingMore();
    return st;
  }
  QStringList actionNames() const override {
    if (!isValid() || slot().kind == TyCommandRowKind::header || state().disabled) return {};
    return {pressAction()};
  }
  void doAction(const QString& name) override {
    // Asking actionNames() again makes a press on a header, a disabled row or a vanished row do
    // nothing.
    if (name == pressAction() && !actionNames().isEmpty()) list()->choose(list()->idAt(index_));
  }

 protected:
  QRect localRect() const override {
    // In the viewport's coordinates, which the list's own match here.
    const auto& s = slot();
    // Slot tops are in content coordinates, so the scroll offset comes off. With the viewport at
    // 0,0 and 640 wide, a 40 high row at top 120 scrolled by 100 gives x 4, y 20, width 632,
    // height 40.
    const QPoint viewport = list()->viewport()->pos();
    return QRect(viewport.x() + 4, viewport.y() + int(s.top) - list()->scrollOffset(), list()->viewport()->width() - 8,
                 int(s.height));
  }
  int rowCountNow() const override { return int(list()->layout().rows.size()); }
};

class ListAccessible final : public PaintedRowsAccessible {
 public:
  explicit ListAccessible(TyCommandList* list) : PaintedRowsAccessible(list, QAccessible::List) {}
  int rowCount() const override { return int(static_cast<TyCommandList*>(widget())->layout().rows.size()); }
  PaintedRowAccessible* makeRow(int index) const override { return new RowAccessible(widget(), index); }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  // Null for other classes lets Qt go on to the other installed factories.
  if (auto* list = dynamic_cast<TyCommandList*>(object)) return new ListAccessible(list);
  return nullptr;
}

}  // namespace

void ensureCommandListAccessibility() {
  // The comma expression gives the static a value, as installFactory() returns nothing.
  static const bool installed = (QAccessible::installFactory(factory), true);
  (void)installed;
}

}  // namespace vellumo::kits
