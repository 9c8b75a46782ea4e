// ColorDialog: the medium dialog in which the user mixes a custom colour: a
// message, then the kit's colour picker with the saved colours of the
// settings (at most 50, changed there by the user and sent back), and the
// actions Cancel and the caller's confirm label.
//
// The picked colour starts as the initial one, with its source (an
// annotation colour name, which the first change in the picker drops), or
// as #CDE3FF. The dialog completes once: with the picked colour, or none
// when cancelled or closed, whatever was changed in the picker.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QtCore/QString>

#include "kits/fenwyk/fw_color_picker_model.h"

class QWidget;

namespace vellumo {

class ColorSettings;

namespace kits {
class TyDialog;
}

struct ColorDialogTexts {
  QString title;
  QString message;
  QString confirmLabel;
};

struct ColorDialog {
  static constexpr std::uint32_t kDefaultRgb = 0xCDE3FF;

  // Opens over `context`'s window. Without settings the picker offers no
  // saved colours and its changes go nowhere.
  static kits::TyDialog* show(QWidget* context, ColorDialogTexts texts, std::optional<kits::FwPickedColor> initial,
                              std::shared_ptr<ColorSettings> settings,
                              std::function<void(std::optional<kits::FwPickedColor>)> done);
};

}  // namespace vellumo
