// HighlightPopover: the colours a selection's highlight can take, in the
// kit's anchored popover, 300 wide: a title, a hint, and the kit's colour
// chooser with the current colour selected, the recent and saved colours,
// its no-colour swatch and its button to mix a colour in the colour dialog.
//
// It completes once: with the choice (a swatch, no colour, or the dialog's
// colour), or not chosen when dismissed. A colour that goes first in the
// recent colours is told through recentColorsChanged before it completes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "l10n/app_localizations.h"
#include "pages/highlight_choice.h"

class QLabel;

namespace vellumo {

namespace kits {
class FwColorChooser;
class TyAnchoredPopover;
}  // namespace kits

struct HighlightPopoverTexts {
  QString title = QStringLiteral("Highlight");
  QString hint = QStringLiteral("The background color of the selected text.");
  QString dialogHint = QStringLiteral(
      "Drag in the square and the bar, or type the code. Click + to save the color and use it again on other pages.");
  QString useThisColor = QStringLiteral("Use this color");

  static HighlightPopoverTexts of(const AppLocalizations& app);
};

struct HighlightPopoverSetup {
  HighlightPopoverTexts texts;
  std::optional<std::string> current;  // the selection's highlight value
  bool dark = false;
  std::vector<std::string> recentColors;
  std::vector<std::string> savedColors;
  std::function<void(std::vector<std::string>)> recentColorsChanged;
  std::function<void(std::vector<std::string>)> savedColorsChanged;
};

class HighlightPopoverForm final : public QWidget {
 public:
  static constexpr int kWidth = 300;

  HighlightPopoverForm(HighlightPopoverSetup setup, QWidget* parent = nullptr);

  // Called once with what the form closes with.
  std::function<void(const ColorChoice&)> onDone;
  kits::FwColorChooser* chooser() const { return chooser_; }
  const HighlightSwatches& swatches() const { return swatches_; }
  void pickSwatch(const QColor& color);
  void pickCustom(const QColor& color);
  void pickNone();
  // Opens the colour dialog; its colour closes the form while it is open.
  void chooseMore();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void finish(const HighlightOutcome& outcome);
  void buildChooser();

  HighlightPopoverSetup setup_;
  HighlightSwatches swatches_;
  QLabel* title_ = nullptr;
  kits::FwColorChooser* chooser_ = nullptr;
  bool shownOnce_ = false;
};

struct HighlightPopover {
  // Opens the form under `anchor`; `done` gets the choice (not chosen when
  // dismissed).
  static HighlightPopoverForm* show(QWidget* anchor, HighlightPopoverSetup setup,
                                    std::function<void(ColorChoice)> done);
};

}  // namespace vellumo
