#include "kits/runtime/ui/kit_accessible.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAccessibleWidget>

namespace vellumo::kits {
namespace {

constexpr const char* kRole = "vellumoKitRole";
constexpr const char* kSelected = "vellumoKitSelected";
constexpr const char* kCheckable = "vellumoKitCheckable";
constexpr const char* kChecked = "vellumoKitChecked";
constexpr const char* kHidden = "vellumoKitHidden";
constexpr const char* kDisabled = "vellumoKitDisabled";
constexpr const char* kExpandable = "vellumoKitExpandable";
constexpr const char* kExpanded = "vellumoKitExpanded";
constexpr const char* kActionsName = "vellumo-kit-accessible-actions";

// The actions of one control, kept as its child so they go with it.
class ActionList final : public QObject {
 public:
  explicit ActionList(QWidget* owner) : QObject(owner) { setObjectName(QString::fromLatin1(kActionsName)); }
  std::vector<AccessibleAction> actions;

  static ActionList* of(const QWidget* w) {
    return w->findChild<ActionList*>(QString::fromLatin1(kActionsName), Qt::FindDirectChildrenOnly);
  }
};

class KitAccessibleWidget final : public QAccessibleWidget {
 public:
  explicit KitAccessibleWidget(QWidget* w) : QAccessibleWidget(w, roleOf(w)) {}
  QAccessible::State state() const override {
    auto s = QAccessibleWidget::state();
    const QWidget* w = widget();
    s.selected = w->property(kSelected).toBool();
    s.checkable = w->property(kCheckable).toBool();
    s.checked = w->property(kChecked).toBool();
    if (w->property(kHidden).toBool()) s.invisible = true;
    if (w->property(kDisabled).toBool()) s.disabled = true;
    if (w->property(kExpandable).toBool()) {
      s.expandable = true;
      s.expanded = w->property(kExpanded).toBool();
      s.collapsed = !s.expanded;
    }
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && !widget()->accessibleName().isEmpty()) return widget()->accessibleName();
    return QAccessibleWidget::text(t);
  }

  QStringList actionNames() const override {
    QStringList names;
    if (!widget()->property(kDisabled).toBool())
      for (const auto& a : kitActions()) names << a.name;
    for (const QString& n : QAccessibleWidget::actionNames())
      if (!names.contains(n)) names << n;
    return names;
  }
  void doAction(const QString& name) override {
    if (const AccessibleAction* a = find(name)) {
      if (widget()->property(kDisabled).toBool() || !a->run) return;
      // Later, so that an action that closes or rebuilds the control does
      // not pull the widget away under the request.
      QMetaObject::invokeMethod(widget(), [run = a->run] { run(); }, Qt::QueuedConnection);
      return;
    }
    QAccessibleWidget::doAction(name);
  }
  QString localizedActionDescription(const QString& name) const override {
    if (const AccessibleAction* a = find(name); a && !a->description.isEmpty()) return a->description;
    return QAccessibleWidget::localizedActionDescription(name);
  }

 private:
  static QAccessible::Role roleOf(const QWidget* w) {
    const QAccessible::Role r = declaredRole(w);
    return r == QAccessible::NoRole ? QAccessible::Client : r;
  }
  const std::vector<AccessibleAction>& kitActions() const {
    static const std::vector<AccessibleAction> none;
    const ActionList* list = ActionList::of(widget());
    return list ? list->actions : none;
  }
  const AccessibleAction* find(const QString& name) const {
    for (const auto& a : kitActions())
      if (a.name == name) return &a;
    return nullptr;
  }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  if (!w || (!w->property(kRole).isValid() && !w->property(kHidden).toBool())) return nullptr;
  return new KitAccessibleWidget(w);
}

void ensureFactory() {
  static const bool installed = (QAccessible::installFactory(factory), true);
  (void)installed;
}

}  // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
  ensureFactory();
  widget->setProperty(kRole, int(role));
}

void setAccessibleLabel(QWidget* widget, const QString& label) {
  ensureFactory();
  widget->setAccessibleName(label);
}

void setAccessibleFlags(QWidget* widget, AccessibleFlags flags) {
  ensureFactory();
  const bool expandedChanged = widget->property(kExpanded).toBool() != flags.expanded;
  widget->setProperty(kSelected, flags.selected);
  widget->setProperty(kCheckable, flags.checkable);
  widget->setProperty(kChecked, flags.checked);
  widget->setProperty(kHidden, flags.hidden);
  widget->setProperty(kDisabled, flags.disabled);
  widget->setProperty(kExpandable, flags.expandable);
  widget->setProperty(kExpanded, flags.expanded);
  if (flags.expandable && expandedChanged && QAccessible::isActive()) {
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
  }
}

void setAccessibleActions(QWidget* widget, std::vector<AccessibleAction> actions) {
  ensureFactory();
  ActionList* list = ActionList::of(widget);
  if (!list) list = new ActionList(widget);
  list->actions = std::move(actions);
}

void setAccessibleHidden(QWidget* widget, bool hidden) {
  ensureFactory();
  widget->setProperty(kHidden, hidden);
}

QAccessible::Role declaredRole(const QWidget* widget) {
  const QVariant v = widget->property(kRole);
  return v.isValid() ? QAccessible::Role(v.toInt()) : QAccessible::NoRole;
}

}  // namespace vellumo::kits
