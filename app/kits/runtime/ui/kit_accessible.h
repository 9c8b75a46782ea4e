// KitAccessible: accessibility names, roles and states of kit controls.
//
// Kit controls paint themselves, so Qt cannot guess what they are. A control
// states its role, label and flags here; an accessibility interface factory
// (installed once) answers assistive technology from them.
//
//   setAccessibleRole(button, QAccessible::Button);
//   setAccessibleLabel(button, "Close");
//   setAccessibleFlags(button, {.selected = true});
//   setAccessibleActions(button, {{QAccessibleActionInterface::pressAction(), [] { save(); }}});
#pragma once
#include <QtGui/QAccessible>
#include <QtWidgets/QWidget>
#include <functional>
#include <vector>

namespace vellumo::kits {

struct AccessibleFlags {
  bool selected = false;
  bool checkable = false;
  bool checked = false;
  bool hidden = false;  // the control speaks through its parent only
  // Announced as unavailable while the widget itself stays enabled (a kit
  // region without an action still opens its context menu).
  bool disabled = false;
  // A control that opens and closes a section (a disclosure header).
  bool expandable = false;
  bool expanded = false;
};

// An action assistive technology may perform on a control: one of the
// toolkit's standard names (QAccessibleActionInterface::pressAction(),
// toggleAction(), showMenuAction()) or a name of its own. It runs after the
// request returns, and not at all once the widget is gone.
struct AccessibleAction {
  QString name;
  std::function<void()> run;
  QString description;  // what it does, spoken as its hint; empty: the toolkit's
};

// Each installs the factory on first use.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);
void setAccessibleLabel(QWidget* widget, const QString& label);
void setAccessibleFlags(QWidget* widget, AccessibleFlags flags);
// Replaces the actions the control offers; the focus action of a focusable
// widget is always offered after them.
void setAccessibleActions(QWidget* widget, std::vector<AccessibleAction> actions);
// Keeps `widget` (any widget) out of what assistive technology reads, or
// lets it back in.
void setAccessibleHidden(QWidget* widget, bool hidden);
// The role a kit control declared, or NoRole for other widgets.
QAccessible::Role declaredRole(const QWidget* widget);

}  // namespace vellumo::kits
