// ColorDialog: the medium dialog in which a custom colour is mixed: a hint,
// then the kit's colour picker with the saved colours (at most 50), and the
// actions Cancel and the caller's confirm label.
//
// It completes once: with the picked colour, or none when cancelled or
// closed. The picked colour starts as the initial one (with its source, an
// annotation colour name, which the first change in the picker drops) or
// as #CDE3FF.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "pages/cover_color_choice.h"

class QWidget;

namespace vellumo {
namespace kits {
class TyDialog;
}

struct ColorDialogSetup {
  QString title;
  QString hint;
  QString confirmLabel;
  std::optional<ColorPick> initial;
  std::vector<std::string> savedColors;  // "#RRGGBB"; unreadable ones are left out
  // The saved colours after the user changed them, as "#RRGGBB".
  std::function<void(std::vector<std::string>)> savedColorsChanged;
};

struct ColorDialog {
  static constexpr int kMaxSaved = 50;
  static constexpr unsigned kDefaultRgb = 0xCDE3FF;

  static kits::TyDialog* show(QWidget* opener, ColorDialogSetup setup, std::function<void(std::optional<ColorPick>)> done);
};

}  // namespace vellumo
