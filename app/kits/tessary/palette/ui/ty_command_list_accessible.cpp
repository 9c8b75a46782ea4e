#include "kits/tessary/palette/ui/ty_command_list_accessible.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>

#include "kits/tessary/palette/ui/ty_command_list.h"
#include "kits/tessary/tessary_texts.h"

namespace vellumo::kits {
namespace {

class RowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  RowAccessible(TyCommandList* list, int index) : list_(list), index_(index) {}

  bool isValid() const override { return list_ && index_ < int(list_->layout().rows.size()); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return list_ ? QAccessible::queryAccessibleInterface(list_) : nullptr; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}

  const TyCommandRowSlot& slot() const { return list_->layout().rows[std::size_t(index_)]; }
  const TyCommandItem* item() const {
    if (slot().kind != TyCommandRowKind::entry) return nullptr;
    return &list_->highlight().groups()[std::size_t(slot().group)].items[std::size_t(slot().item)];
  }

  QAccessible::Role role() const override {
    return isValid() && slot().kind == TyCommandRowKind::header ? QAccessible::StaticText : QAccessible::ListItem;
  }
  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    const auto& s = slot();
    if (s.kind == TyCommandRowKind::header) {
      const auto& g = list_->highlight().groups()[std::size_t(s.group)];
      return t == QAccessible::Name ? g.title.value_or(QString()) : QString();
    }
    if (s.kind == TyCommandRowKind::loadMore) {
      const auto& texts = TessaryTexts::of(list_);
      return t == QAccessible::Name ? (list_->highlight().loadingMore() ? texts.loadingMore() : texts.loadMore()) : QString();
    }
    const TyCommandItem* e = item();
    if (t == QAccessible::Name) {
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
  QRect rect() const override {
    if (!isValid()) return {};
    const auto& s = slot();
    const QRect local(4, int(s.top) - list_->scrollOffset(), list_->viewport()->width() - 8, int(s.height));
    return QRect(list_->viewport()->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::State state() const override {
    QAccessible::State st;
    if (!isValid()) {
      st.invalid = true;
      return st;
    }
    const auto& s = slot();
    if (s.kind == TyCommandRowKind::header) return st;
    st.selectable = true;
    st.selected = list_->highlight().highlightedId() == list_->idAt(index_);
    const TyCommandItem* e = item();
    st.disabled = e ? !e->enabled : list_->highlight().loadingMore();
    return st;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override {
    if (!isValid() || slot().kind == TyCommandRowKind::header || state().disabled) return {};
    return {pressAction()};
  }
  void doAction(const QString& name) override {
    if (name == pressAction() && !actionNames().isEmpty()) list_->choose(list_->idAt(index_));
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<TyCommandList> list_;
  int index_;
};

class ListAccessible final : public QAccessibleWidget {
 public:
  explicit ListAccessible(TyCommandList* list) : QAccessibleWidget(list, QAccessible::List) {}
  ~ListAccessible() override {
    for (const QAccessible::Id id : std::as_const(rows_)) QAccessible::deleteAccessibleInterface(id);
  }
  TyCommandList* list() const { return static_cast<TyCommandList*>(widget()); }
  int rowCount() const { return int(list()->layout().rows.size()); }

  int childCount() const override { return rowCount(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= rowCount()) return nullptr;
    auto it = rows_.constFind(index);
    if (it != rows_.constEnd()) return QAccessible::accessibleInterface(*it);
    auto* row = new RowAccessible(list(), index);
    rows_.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (auto it = rows_.constBegin(); it != rows_.constEnd(); ++it) {
      if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
    }
    return -1;
  }

 private:
  mutable QHash<int, QAccessible::Id> rows_;
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  if (auto* list = dynamic_cast<TyCommandList*>(object)) return new ListAccessible(list);
  return nullptr;
}

}  // namespace

void ensureCommandListAccessibility() {
  static const bool installed = (QAccessible::installFactory(factory), true);
  (void)installed;
}

}  // namespace vellumo::kits
