/*
 * Gathers the localized wording for the highlight colours and opens the shared chooser panel at an
 * anchor with it; texts() makes what show() takes.
 */
#include "pages/ui/highlight_popover.h"

namespace vellumo {

ColorChooserTexts HighlightPopover::texts(const AppLocalizations& app) {
  // The highlight title heads both the panel and its custom colour dialog.
  return {.title = app.highlightTitle(),
          .hint = app.highlightHint(),
          .dialog = {.title = app.highlightTitle(), .message = app.colorPickerHelp(), .confirmLabel = app.useThisColor()}};
}

ColorChooserPanel* HighlightPopover::show(QWidget* anchor, ColorChooserTexts texts, std::optional<std::string> current,
                                          bool dark, std::shared_ptr<ColorSettings> colors,
                                          std::function<void(ColorChoice)> done) {
  return ColorChooserPanel::open(anchor, ColorChooserSetup::of(std::move(texts), std::move(current), dark),
                                 std::move(colors), std::move(done));
}

}  // namespace vellumo
