// HighlightPopover: the colours a selection's highlight can take: the
// colour chooser panel with the highlight's title and hint in the kit's
// anchored popover, 300 wide; its custom colour opens the colour dialog.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "colors/ui/color_chooser_panel.h"
#include "l10n/app_localizations.h"

namespace vellumo {

struct HighlightPopover {
  static ColorChooserTexts texts(const AppLocalizations& app);
  // `done` gets the choice; not chosen when dismissed.
  static ColorChooserPanel* show(QWidget* anchor, ColorChooserTexts texts, std::optional<std::string> current,
                                 bool dark, std::shared_ptr<ColorSettings> colors,
                                 std::function<void(ColorChoice)> done);
};

}  // namespace vellumo
