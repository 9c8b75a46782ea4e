// KitAccessible: accessibility names, roles and states of kit controls.
//
// Kit controls paint themselves, so Qt cannot guess what they are. A control
// states its role, label and flags here; an accessibility interface factory
// (installed once) answers assistive technology from them.
//
//   setAccessibleRole(button, QAccessible::Button);
//   setAccessibleLabel(button, "Close");
//   setAccessibleFlags(button, {.selected = true});
#pragma once
#include <QtGui/QAccessible>
#include <QtWidgets/QWidget>

namespace vellumo::kits {

struct AccessibleFlags {
  bool selected = false;
  bool checkable = false;
  bool checked = false;
  bool hidden = false;  // the control speaks through its parent only
  // Announced as unavailable while the widget itself stays enabled (a kit
  // region without an action still opens its context menu).
  bool disabled = false;
};

// Each installs the factory on first use.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);
void setAccessibleLabel(QWidget* widget, const QString& label);
void setAccessibleFlags(QWidget* widget, AccessibleFlags flags);
// The role a kit control declared, or NoRole for other widgets.
QAccessible::Role declaredRole(const QWidget* widget);

}  // namespace vellumo::kits
