// Small pieces the view popovers' rows share.
#pragma once

#include <QtCore/QString>

#include <functional>
#include <vector>

#include "kits/fenwyk/fw_icons.h"
#include "kits/tessary/ty_menu_entry.h"
#include "collections/editors/ui/styled_text.h"

class QLabel;
class QWidget;

namespace vellumo {

namespace kits {
class TyIconButton;
class TyInteractive;
}

// A one-line label in a text style, cut with an ellipsis at its width.
QLabel* popoverLabel(const QString& text, TextStyleOf style, QWidget* parent);
// A label that wraps its text over as many lines as it needs.
QLabel* popoverText(const QString& text, TextStyleOf style, QWidget* parent);
// A 28-point icon button with a 16-point icon and a tooltip.
kits::TyIconButton* popoverIconButton(kits::FwIcons icon, const QString& tooltip, const QString& key,
                                      std::function<void()> onPressed, QWidget* parent);
// Makes `control` pressable with `onPressed`, or disabled: drawn so, left
// out of the keys and the pointer, and read as such.
void setPressable(kits::TyInteractive* control, bool enabled, std::function<void()> onPressed);
// A fixed gap in a column.
QWidget* popoverGap(int height, QWidget* parent);
// Opens `entries` under `button`, the first one focused when the keyboard
// is in use.
void showMenuBelow(QWidget* button, const std::vector<kits::TyMenuEntry>& entries);

}  // namespace vellumo
