// ColorChooserPanel: the content of the colour popovers (a selection's
// highlight, a property option's colour): a title, a hint and the kit's
// colour chooser with the current colour selected, the recent and saved
// colours of the settings, no colour, a custom colour and the swatches.
//
// The panel shows the stored lists again whenever the settings change them.
// A current colour that neither list holds is shown first among the recent
// colours without being stored. A swatch of the current colour keeps the
// current value when that is an annotation colour name, so a named colour
// stays named and follows the theme; any other colour, a custom one
// included, goes first in the recent colours and is chosen as its colour
// text ("#" and six upper-case hex digits).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtWidgets/QWidget>

#include "colors/ui/color_dialog.h"
#include "model/blocks/color_choice.h"
#include "kits/fenwyk/fw_color.h"
#include "platform/subscription.h"

namespace vellumo {

class ColorChooserPanel;
class ColorSettings;
class StyledLabel;

namespace kits {
class FwColorChooser;
}

struct ColorChooserTexts {
  QString title;
  QString hint;
  // The colour dialog the custom colour opens.
  ColorDialogTexts dialog;
};

struct ColorChooserSetup {
  ColorChooserTexts texts;
  // The value now: an annotation colour name, a colour text, or none.
  std::optional<std::string> currentValue;
  // The colour it is drawn in for the present theme.
  std::optional<kits::FwColor> currentColor;

  // The value with its colour for a light or dark theme.
  static ColorChooserSetup of(ColorChooserTexts texts, std::optional<std::string> current, bool dark);
};

class ColorChooserPanel final : public QWidget {
 public:
  static constexpr int kWidth = 300;
  static constexpr int kMaxHeight = 480;

  // `settings` may be null: the chooser then offers only the current colour
  // and remembers nothing.
  ColorChooserPanel(ColorChooserSetup setup, std::shared_ptr<ColorSettings> settings, QWidget* parent = nullptr);

  // Opens the panel in the kit's anchored popover under `anchor`. `done`
  // gets what it closed with: chosen, with the value (none: no colour), or
  // not chosen when it was dismissed.
  static ColorChooserPanel* open(QWidget* anchor, ColorChooserSetup setup, std::shared_ptr<ColorSettings> settings,
                                 std::function<void(ColorChoice)> done);

  // Called once, with the chosen value (none: no colour).
  std::function<void(std::optional<std::string>)> onChosen;

  kits::FwColorChooser* chooser() const { return chooser_; }
  const std::vector<kits::FwColor>& recentShown() const { return recent_; }
  const std::vector<kits::FwColor>& savedShown() const { return saved_; }

  void pick(const kits::FwColor& color);
  void pickNone();
  // Opens the colour dialog at the current colour; a colour it gives while
  // the panel is still open is remembered and chosen.
  void chooseCustom();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void readLists();
  void build();
  void choose(const kits::FwColor& color);

  ColorChooserSetup setup_;
  std::shared_ptr<ColorSettings> settings_;
  std::vector<kits::FwColor> recent_;
  std::vector<kits::FwColor> saved_;
  kits::FwColorChooser* chooser_ = nullptr;
  bool shownOnce_ = false;
  bool done_ = false;
  Subscription listening_;
};

}  // namespace vellumo
