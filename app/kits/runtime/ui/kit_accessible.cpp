#include "kits/runtime/ui/kit_accessible.h"

#include <QtWidgets/QAccessibleWidget>

namespace vellumo::kits {
namespace {

constexpr const char* kRole = "vellumoKitRole";
constexpr const char* kSelected = "vellumoKitSelected";
constexpr const char* kCheckable = "vellumoKitCheckable";
constexpr const char* kChecked = "vellumoKitChecked";
constexpr const char* kHidden = "vellumoKitHidden";
constexpr const char* kDisabled = "vellumoKitDisabled";

class KitAccessibleWidget final : public QAccessibleWidget {
 public:
  explicit KitAccessibleWidget(QWidget* w) : QAccessibleWidget(w, declaredRole(w)) {}
  QAccessible::State state() const override {
    auto s = QAccessibleWidget::state();
    const QWidget* w = widget();
    s.selected = w->property(kSelected).toBool();
    s.checkable = w->property(kCheckable).toBool();
    s.checked = w->property(kChecked).toBool();
    if (w->property(kHidden).toBool()) s.invisible = true;
    if (w->property(kDisabled).toBool()) s.disabled = true;
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && !widget()->accessibleName().isEmpty()) return widget()->accessibleName();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  if (!w || !w->property(kRole).isValid()) return nullptr;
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
  widget->setProperty(kSelected, flags.selected);
  widget->setProperty(kCheckable, flags.checkable);
  widget->setProperty(kChecked, flags.checked);
  widget->setProperty(kHidden, flags.hidden);
  widget->setProperty(kDisabled, flags.disabled);
}

QAccessible::Role declaredRole(const QWidget* widget) {
  const QVariant v = widget->property(kRole);
  return v.isValid() ? QAccessible::Role(v.toInt()) : QAccessible::NoRole;
}

}  // namespace vellumo::kits
