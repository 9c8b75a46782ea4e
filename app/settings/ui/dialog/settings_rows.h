// The pieces every page of the settings dialog is made of: captions,
// headings, dividers and gaps, and form rows whose control is 220 wide and
// carries the row's key and label.
#pragma once

#include <QtCore/QString>

#include <functional>

#include "kits/tessary/ty_control_looks.h"

class QBoxLayout;
class QWidget;

namespace vellumo::kits {
class TyButton;
class TyDropdown;
class TyFormRow;
class TySwitch;
}  // namespace vellumo::kits

namespace vellumo::SettingsRows {

inline constexpr int kControlWidth = 220;

// The secondary caption text, wrapping.
QWidget* caption(const QString& text, QWidget* parent);
// Strong body text, read as a heading.
QWidget* heading(const QString& text, QWidget* parent);
// A body text, wrapping.
QWidget* body(const QString& text, QWidget* parent);
// A line across the middle of `height` points.
QWidget* divider(int height, QWidget* parent);
// Shows or hides a part of a page, only when that changes: each showing lays
// the part out anew, and a part still being built would be laid out for a
// width it never has.
void setShown(QWidget* part, bool shown);
void addGap(QBoxLayout& layout, int height);

// A row with its control; an empty description shows none.
kits::TyFormRow* row(const QString& label, const QString& description, QWidget* control, QWidget* parent);
kits::TyDropdown* dropdown(const char* key, const QString& label, QWidget* parent);
kits::TySwitch* toggle(const char* key, const QString& label, QWidget* parent);
kits::TyButton* button(const char* key, const QString& label, kits::TyButtonKind kind, std::function<void()> onPressed,
                       QWidget* parent);

}  // namespace vellumo::SettingsRows
