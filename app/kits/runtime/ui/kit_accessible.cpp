/*
 * Stores what a control declares as dynamic properties on its widget, and its actions in a child
 * object; the accessible interface reads them back on each query. The setters make sure the
 * factory is installed first. The factory takes only widgets with a declared role or a hidden mark
 * and returns null for the rest, which leaves them to Qt's other factories. The role is the
 * exception to live reading: it is fixed when the interface is built, so a role set later does not
 * reach an existing one.
 */
#include "kits/runtime/ui/kit_accessible.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAccessibleWidget>

namespace vellumo::kits {
namespace {

constexpr const char* kRole = "vellumoKitRole";
constexpr const char* kHidden = "vellumoKitHidden";
// The other flags, one bit each, in one property: controls set them each
// time their state changes.
constexpr const char* kFlags = "vellumoKitFlags";
enum FlagBit : unsigned {
  kSelected = 1u << 0,
  kCheckable = 1u << 1,
  kChecked = 1u << 2,
  kDisabled = 1u << 3,
  kExpandable = 1u << 4,
  kExpanded = 1u << 5,
};

// An unset property reads as an invalid QVariant, whose toUInt() is 0, so a control without flags
// has every bit clear.
unsigned flagsOf(const QWidget* w) { return w->property(kFlags).toUInt(); }
bool has(const QWidget* w, FlagBit bit) { return (flagsOf(w) & bit) != 0; }
constexpr const char* kActionsName = "vellumo-kit-accessible-actions";

// The actions of one control, kept as its child so they go with it.
class ActionList final : public QObject {
 public:
  explicit ActionList(QWidget* owner) : QObject(owner) { setObjectName(QString::fromLatin1(kActionsName)); }
  std::vector<AccessibleAction> actions;

  static ActionList* of(const QWidget* w) {
    // Only direct children count, since a nested kit control carries its own list under the same
    // object name.
    return w->findChild<ActionList*>(QString::fromLatin1(kActionsName), Qt::FindDirectChildrenOnly);
  }
};

class KitAccessibleWidget final : public QAccessibleWidget {
 public:
  explicit KitAccessibleWidget(QWidget* w) : QAccessibleWidget(w, roleOf(w)) {}
  QAccessible::State state() const override {
    auto s = QAccessibleWidget::state();
    const QWidget* w = widget();
    const unsigned flags = flagsOf(w);
    // These three replace what the base class reports, while hidden and disabled below only add to
    // it, so a state Qt sets itself stays set.
    s.selected = (flags & kSelected) != 0;
    s.checkable = (flags & kCheckable) != 0;
    s.checked = (flags & kChecked) != 0;
    if (w->property(kHidden).toBool()) s.invisible = true;
    if (flags & kDisabled) s.disabled = true;
    if (flags & kExpandable) {
      s.expandable = true;
      s.expanded = (flags & kExpanded) != 0;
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
    if (!has(widget(), kDisabled))
      for (const auto& a : kitActions()) names << a.name;
    // Kit names come first and a base name that matches one is dropped, because doAction() would
    // run the kit's action for it anyway.
    for (const QString& n : QAccessibleWidget::actionNames())
      if (!names.contains(n)) names << n;
    return names;
  }
  void doAction(const QString& name) override {
    if (const AccessibleAction* a = find(name)) {
      // A disabled control, or an action without a callback, swallows the request instead of
      // passing it to the base class.
      if (has(widget(), kDisabled) || !a->run) return;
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
    // A widget marked only as hidden has no declared role and answers as Client.
    return r == QAccessible::NoRole ? QAccessible::Client : r;
  }
  const std::vector<AccessibleAction>& kitActions() const {
    static const std::vector<AccessibleAction> none;
    const ActionList* list = ActionList::of(widget());
    return list ? list->actions : none;
  }
  // The result points into the vector that setAccessibleActions() replaces, so it must not be kept
  // past the current request.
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
  // The static's initialiser runs once per process, so repeated calls do not install the factory
  // again.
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
  // For example, selected with disabled packs to 1 | 8 = 9.
  unsigned bits = 0;
  if (flags.selected) bits |= kSelected;
  if (flags.checkable) bits |= kCheckable;
  if (flags.checked) bits |= kChecked;
  if (flags.disabled) bits |= kDisabled;
  if (flags.expandable) bits |= kExpandable;
  if (flags.expanded) bits |= kExpanded;
  const unsigned before = flagsOf(widget);
  if (before != bits) widget->setProperty(kFlags, bits);
  if (widget->property(kHidden).toBool() != flags.hidden) widget->setProperty(kHidden, flags.hidden);
  const bool expandedChanged = ((before & kExpanded) != 0) != flags.expanded;
  if (flags.expandable && expandedChanged && QAccessible::isActive()) {
    // The state in this event marks which fields changed, not their new values, so both are true
    // whether the section opened or closed. The new bits are already stored, so a client that
    // reads state() in response sees them.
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

// setAccessibleFlags() writes the same property, so its hidden field, false by default, undoes an
// earlier call made here.
void setAccessibleHidden(QWidget* widget, bool hidden) {
  ensureFactory();
  widget->setProperty(kHidden, hidden);
}

QAccessible::Role declaredRole(const QWidget* widget) {
  const QVariant v = widget->property(kRole);
  return v.isValid() ? QAccessible::Role(v.toInt()) : QAccessible::NoRole;
}

}  // namespace vellumo::kits
