#include "pages/ui/highlight_popover.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "kits/fenwyk/ui/fw_color_chooser.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_anchored_popover.h"
#include "pages/ui/color_dialog.h"
#include "pages/ui/hint_text.h"

namespace vellumo {

namespace {

kits::FwColor kitColor(const QColor& color) { return kits::FwColor::fromArgb32(color.rgba() | 0xFF000000u); }

std::vector<kits::FwColor> kitColors(const std::vector<QColor>& colors) {
  std::vector<kits::FwColor> out;
  out.reserve(colors.size());
  for (const QColor& color : colors) out.push_back(kitColor(color));
  return out;
}

}  // namespace

HighlightPopoverTexts HighlightPopoverTexts::of(const AppLocalizations& app) {
  return {.title = app.highlightTitle(),
          .hint = app.highlightHint(),
          .dialogHint = app.colorPickerHelp(),
          .useThisColor = app.useThisColor()};
}

HighlightPopoverForm::HighlightPopoverForm(HighlightPopoverSetup setup, QWidget* parent)
    : QWidget(parent),
      setup_(std::move(setup)),
      swatches_(HighlightChoice::swatches(setup_.current, setup_.dark, setup_.recentColors, setup_.savedColors)) {
  setObjectName(QStringLiteral("highlight-popover"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(0);
  title_ = new QLabel(setup_.texts.title, this);
  column->addWidget(title_);
  column->addSpacing(2);
  column->addWidget(new HintText(setup_.texts.hint, this));
  column->addSpacing(12);
  chooser_ = new kits::FwColorChooser(this);
  chooser_->setObjectName(QStringLiteral("highlight-chooser"));
  buildChooser();
  column->addWidget(chooser_);
  setFixedWidth(kWidth);
}

void HighlightPopoverForm::buildChooser() {
  const std::optional<kits::FwColor> current =
      swatches_.current ? std::optional(kitColor(*swatches_.current)) : std::nullopt;
  chooser_->build(
      current, kitColors(swatches_.recent), kitColors(swatches_.saved),
      [this](const kits::FwColor& color) { pickSwatch(color.toQColor()); }, [this] { chooseMore(); },
      [this] { pickNone(); });
}

void HighlightPopoverForm::showEvent(QShowEvent* event) {
  // The chooser's texts take the colours of the window it is shown in.
  if (!shownOnce_) {
    shownOnce_ = true;
    buildChooser();
  }
  const kits::FwTextStyle style = kits::TyText::titleStrong(this);
  title_->setFont(style.font());
  QPalette palette = title_->palette();
  palette.setColor(QPalette::WindowText, style.color.toQColor());
  title_->setPalette(palette);
  QWidget::showEvent(event);
}

void HighlightPopoverForm::pickSwatch(const QColor& color) {
  finish(HighlightChoice::swatch(color, setup_.current, setup_.dark, setup_.recentColors));
}

void HighlightPopoverForm::pickCustom(const QColor& color) {
  finish(HighlightChoice::custom(color, setup_.recentColors));
}

void HighlightPopoverForm::pickNone() { finish(HighlightChoice::none()); }

void HighlightPopoverForm::chooseMore() {
  std::optional<ColorPick> initial;
  if (swatches_.current) initial = ColorPick{*swatches_.current, std::nullopt};
  QPointer<HighlightPopoverForm> self(this);
  ColorDialog::show(this,
                    {.title = setup_.texts.title,
                     .hint = setup_.texts.dialogHint,
                     .confirmLabel = setup_.texts.useThisColor,
                     .initial = initial,
                     .savedColors = setup_.savedColors,
                     .savedColorsChanged = setup_.savedColorsChanged},
                    [self](std::optional<ColorPick> pick) {
                      if (!self || !pick) return;
                      // Once the dialog has left the overlay stack, so the
                      // popover under it is the one that closes.
                      QTimer::singleShot(0, self, [self, color = pick->color] {
                        if (self) self->pickCustom(color);
                      });
                    });
}

void HighlightPopoverForm::finish(const HighlightOutcome& outcome) {
  if (outcome.recentColors && setup_.recentColorsChanged) setup_.recentColorsChanged(*outcome.recentColors);
  if (onDone) onDone(outcome.choice);
}

HighlightPopoverForm* HighlightPopover::show(QWidget* anchor, HighlightPopoverSetup setup,
                                             std::function<void(ColorChoice)> done) {
  const QString title = setup.texts.title;
  auto* form = new HighlightPopoverForm(std::move(setup));
  auto result = std::make_shared<ColorChoice>();
  kits::TyAnchoredPopover* popover = kits::TyAnchoredPopover::open(
      anchor, form, HighlightPopoverForm::kWidth, 480, title, [result, done = std::move(done)](const QVariant&) {
        if (done) done(*result);
      });
  QPointer<kits::TyAnchoredPopover> open(popover);
  form->onDone = [result, open](const ColorChoice& chosen) {
    if (!open) return;
    *result = chosen;
    open->finish(QVariant(true));
  };
  return form;
}

}  // namespace vellumo
