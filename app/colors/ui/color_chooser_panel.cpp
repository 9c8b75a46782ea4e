/*
 * Lets the user pick a colour for a value in a popover and reports the choice once. The setup
 * carries the present value and the colour it is drawn in; readLists turns the stored texts into
 * colour lists, and build hands these with the callbacks to the kit's chooser, again after each
 * settings change. A swatch, no colour and a custom colour all end in onChosen, guarded by done_.
 * The open method ties onChosen to the popover, whose closing callback passes the choice on.
 */
#include "colors/ui/color_chooser_panel.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QVBoxLayout>

#include "colors/color_functions.h"
#include "colors/color_settings.h"
#include "model/blocks/annotation_color.h"
#include "editor/view/annotation_colors.h"
#include "kits/fenwyk/ui/fw_color_chooser.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_anchored_popover.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {

ColorChooserSetup ColorChooserSetup::of(ColorChooserTexts texts, std::optional<std::string> current, bool dark) {
  std::optional<kits::FwColor> color;
  if (current) {
    // A value that does not resolve leaves the colour empty but is still kept as the current
    // value.
    if (const std::optional<QColor> shown = AnnotationColors::resolve(*current, dark)) {
      color = kits::FwColor::fromArgb32(shown->rgba());
    }
  }
  return {std::move(texts), std::move(current), color};
}

ColorChooserPanel::ColorChooserPanel(ColorChooserSetup setup, std::shared_ptr<ColorSettings> settings,
                                     QWidget* parent)
    : QWidget(parent), setup_(std::move(setup)), settings_(std::move(settings)) {
  setObjectName(QStringLiteral("color-chooser-panel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(0);
  auto* title = new StyledLabel(setup_.texts.title, kits::TyText::titleStrong, this);
  title->setObjectName(QStringLiteral("color-chooser-title"));
  column->addWidget(title);
  column->addSpacing(2);
  auto* hint = new StyledLabel(setup_.texts.hint, kits::TyText::captionSecondary, this);
  hint->setWordWrap(true);
  column->addWidget(hint);
  column->addSpacing(12);
  chooser_ = new kits::FwColorChooser(this);
  chooser_->setObjectName(QStringLiteral("color-chooser"));
  column->addWidget(chooser_);
  setFixedWidth(kWidth);
  // Reading comes before building, because build passes on recent_ and saved_ as they stand.
  readLists();
  build();
  if (settings_) {
    listening_ = settings_->subscribe([this] {
      readLists();
      build();
    });
  }
}

void ColorChooserPanel::readLists() {
  recent_ = settings_ ? RecentColors::parse(settings_->recentTexts()) : std::vector<kits::FwColor>{};
  saved_ = settings_ ? RecentColors::parse(settings_->savedTexts()) : std::vector<kits::FwColor>{};
  const std::optional<kits::FwColor>& current = setup_.currentColor;
  // Both lists were just read afresh, so repeated calls do not pile up copies. With recent A, B
  // and saved C, a current D gives recent D, A, B, while a current C changes nothing.
  if (current && !Colors::holds(recent_, *current) && !Colors::holds(saved_, *current)) {
    recent_.insert(recent_.begin(), *current);
  }
}

void ColorChooserPanel::build() {
  chooser_->build(
      setup_.currentColor, recent_, saved_, [this](const kits::FwColor& color) { pick(color); },
      [this] { chooseCustom(); }, [this] { pickNone(); });
}

void ColorChooserPanel::showEvent(QShowEvent* event) {
  // The chooser's texts take the colours of the window it is shown in.
  if (!shownOnce_) {
    shownOnce_ = true;
    build();
  }
  QWidget::showEvent(event);
}

void ColorChooserPanel::pick(const kits::FwColor& color) {
  const std::optional<std::string>& value = setup_.currentValue;
  // The current colour, when its value parses as an annotation colour, hands that value back
  // unchanged and is not remembered. Anything else goes through choose.
  if (setup_.currentColor && Colors::sameValue(*setup_.currentColor, color) && value &&
      AnnotationColor::parse(*value)) {
    if (!done_ && onChosen) {
      done_ = true;
      onChosen(*value);
    }
    return;
  }
  choose(color);
}

void ColorChooserPanel::pickNone() {
  if (done_) return;
  done_ = true;
  if (onChosen) onChosen(std::nullopt);
}

void ColorChooserPanel::choose(const kits::FwColor& color) {
  if (done_) return;
  // Set before the calls below, so that a second choice arriving during them is ignored.
  done_ = true;
  if (settings_) settings_->remember(color);
  // Alpha is made full first, so a half-clear #CDE3FF is chosen as plain #CDE3FF.
  if (onChosen) onChosen(color.withAlpha(1).toHex().toStdString());
}

void ColorChooserPanel::chooseCustom() {
  // Left empty when there is no current colour; the dialog then starts from its own default.
  std::optional<kits::FwPickedColor> initial;
  if (setup_.currentColor) initial = kits::FwPickedColor{*setup_.currentColor, {}};
  QPointer<ColorChooserPanel> self(this);
  ColorDialog::show(this, setup_.texts.dialog, initial, settings_, [self](std::optional<kits::FwPickedColor> pick) {
    // The panel may be gone by the time the dialog ends, and a cancelled dialog gives no colour.
    // Either way nothing is chosen.
    if (!self || !pick) return;
    // Once the dialog has left the overlay stack, so that the popover
    // under it is the one that closes.
    QTimer::singleShot(0, self, [self, color = pick->color] {
      // Checked again, since the panel can also go before the timer fires.
      if (self) self->choose(color);
    });
  });
}

ColorChooserPanel* ColorChooserPanel::open(QWidget* anchor, ColorChooserSetup setup,
                                           std::shared_ptr<ColorSettings> settings,
                                           std::function<void(ColorChoice)> done) {
  // Copied out before setup is moved into the panel.
  const QString label = setup.texts.title;
  auto* panel = new ColorChooserPanel(std::move(setup), std::move(settings));
  // Shared by the two callbacks below. A dismissal leaves it as it was made, and the closing
  // callback hands that on.
  auto result = std::make_shared<ColorChoice>();
  kits::TyAnchoredPopover* popover =
      kits::TyAnchoredPopover::open(anchor, panel, kWidth, kMaxHeight, label, [result, done = std::move(done)](const QVariant&) {
        if (done) done(*result);
      });
  QPointer<kits::TyAnchoredPopover> shown(popover);
  panel->onChosen = [result, shown](std::optional<std::string> value) {
    if (!shown) return;
    *result = ColorChoice{true, std::move(value)};
    // The result must be written before this call, since the closing callback reads it and ignores
    // the QVariant.
    shown->finish(QVariant(true));
  };
  return panel;
}

}  // namespace vellumo
