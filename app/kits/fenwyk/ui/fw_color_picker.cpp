/*
 * Lays out the picker and keeps its widgets in step with model_, which holds the colour, the
 * format, the field texts and the favourites. User input goes from a surface, field, tab or swatch
 * into the model; the model's callbacks run refresh() and then tell the owner. refresh() reads
 * everything back from the model and writes it to the widgets, except to the text field being
 * edited. That exception rests on the model knowing which field has focus, so edit handlers call
 * readFocus() or clear the focused field before they pass text on.
 */
#include "kits/fenwyk/ui/fw_color_picker.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "kits/fenwyk/fenwyk_texts.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/ui/fw_bottom_sheet.h"
#include "kits/fenwyk/ui/fw_categories_row.h"
#include "kits/fenwyk/ui/fw_color_surfaces_view.h"
#include "kits/fenwyk/ui/fw_icon_button.h"
#include "kits/fenwyk/ui/fw_text_block.h"
#include "kits/fenwyk/ui/fw_text_field.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/runtime/ui/view_key.h"
#include "kits/fenwyk/ui/fw_discard.h"

namespace vellumo::kits {
namespace {

// A child inset 24 points on both sides.
QWidget* inset(QWidget* child, QWidget* parent) {
  // Adding the child to the row makes box its parent, so hiding box hides the child together with
  // its margins.
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(24, 0, 24, 0);
  row->addWidget(child);
  return box;
}

// HSB and HSL share their first two labels and differ in the third. The hex case is grouped with
// RGB, though rebuildChannelFields() returns before asking for a label in that format.
QString channelLabel(const FenwykTexts& t, FwColorPickerFormat f, int i) {
  if (f == FwColorPickerFormat::hex || f == FwColorPickerFormat::rgb) return i == 0 ? t.red() : i == 1 ? t.green() : t.blue();
  if (i == 0) return t.hueChannel();
  if (i == 1) return t.saturation();
  return f == FwColorPickerFormat::hsb ? t.brightness() : t.lightness();
}

}  // namespace

FwColorPicker::FwColorPicker(FwColor initialColor, QVariant source, std::function<void(const FwPickedColor&)> onChanged,
                             std::vector<FwColor> favoriteColors,
                             std::function<void(const std::vector<FwColor>&)> onFavoritesChanged, int maxFavorites,
                             QWidget* parent)
    : QWidget(parent), model_(initialColor, std::move(source), std::move(favoriteColors), maxFavorites) {
  // The picker refreshes itself first, so the owner's callback finds it already showing the new
  // colour. The callback may be empty.
  model_.onChanged = [this, onChanged = std::move(onChanged)](const FwPickedColor& picked) {
    refresh();
    if (onChanged) onChanged(picked);
  };
  model_.onFavoritesChanged = [this, report = std::move(onFavoritesChanged)](const std::vector<FwColor>& list) {
    refresh();
    if (report) report(list);
  };
  const FenwykTexts& texts = FenwykTexts::of(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  preview_ = new FwColorPreview(this);
  column->addWidget(inset(preview_, this));
  column->addSpacing(12);
  area_ = new FwSaturationBrightnessArea([this](const FwHsvColor& c) { model_.areaChanged(c); }, this);
  column->addWidget(inset(area_, this));
  column->addSpacing(8);
  hue_ = new FwHueSlider([this](double h) { model_.hueChanged(h); }, this);
  column->addWidget(inset(hue_, this));
  column->addSpacing(12);
  tabs_ = new FwCategoriesRow(this);
  column->addWidget(tabs_);
  column->addSpacing(8);
  fields_ = new QWidget(this);
  fieldsRow_ = new QHBoxLayout(fields_);
  fieldsRow_->setContentsMargins(24, 0, 24, 0);
  fieldsRow_->setSpacing(4);
  column->addWidget(fields_);
  column->addSpacing(16);
  // Created without a handler; refresh() sets or removes it as the model allows saving. The
  // section header's layout then takes over as its parent.
  save_ = new FwIconButton(FwIcons::plus, texts.addColorToFavorites(), {}, FwButtonSizeType::xxs, true, this);
  setViewKey(save_, QStringLiteral("fw-color-picker-save"));
  column->addWidget(new FwSectionHeader(texts.favorites(), save_, this));
  hint_ = new FwTextBlock(QString(), FwText::caption(this).withEllipsis(false), this);
  hint_->setObjectName(QStringLiteral("fw-color-picker-hint"));
  column->addWidget(inset(hint_, this));
  column->addSpacing(8);
  palette_ = new FwColorPalette(this);
  paletteBox_ = inset(palette_, this);
  column->addWidget(paletteBox_);
  column->addStretch();

  FwTextFieldOptions hexOptions;
  hexOptions.hint = QStringLiteral("#RRGGBB");
  hexOptions.capitalization = FwCapitalization::characters;
  // The pattern fits exactly one character, so it tests single characters and not a whole code,
  // and a # passes at any position. The second formatter cuts the text to the seven characters of
  // #RRGGBB: #1A2B3C4 becomes #1A2B3C.
  static const QRegularExpression hexChar(QStringLiteral("^[#0-9a-fA-F]$"));
  hexOptions.inputFormatters = {[](const QString&, const QString& t) { return fwKeepMatching(t, hexChar); },
                                [](const QString&, const QString& t) { return t.left(7); }};
  hexOptions.onChanged = [this](const QString& t) {
    // Must come before hexEdited(): if the edit leads to refresh(), the hex field has to be marked
    // as focused already, or the half-typed text would be overwritten.
    readFocus();
    model_.hexEdited(t);
  };
  hexOptions.onSubmitted = [this](const QString&) {
    // Enter leaves the keyboard focus in the field, so the mark is cleared by hand; otherwise
    // refresh() would skip the field and keep the raw typed text.
    model_.setFocusedField(std::nullopt);
    model_.hexSubmitted();
    refresh();
  };
  hex_ = new FwTextField(std::move(hexOptions), fields_);
  setViewKey(hex_, QStringLiteral("fw-color-picker-hex"));
  setAccessibleLabel(hex_->editor(), texts.hexCode());
  fieldsRow_->addWidget(hex_);
  // QLineEdit emits this on Enter and also when it loses focus, so leaving the field by a click or
  // Tab submits the code too.
  connect(hex_->editor(), &QLineEdit::editingFinished, this, [this] {
    model_.setFocusedField(std::nullopt);
    model_.hexSubmitted();
    refresh();
  });
  // Has to come after hex_ is made, because refresh() uses it without a null check.
  refresh();
}

void FwColorPicker::setFavoriteColors(std::vector<FwColor> favorites) {
  model_.replaceFavorites(std::move(favorites));
  refresh();
}

// Tells the model which field has focus: 0 to 2 for a channel, kHexField for the hex field,
// nothing for none. The channel pointers are null while the hex tab is active, hence the checks.
void FwColorPicker::readFocus() {
  std::optional<int> focused;
  if (hex_ && hex_->editor()->hasFocus()) focused = FwColorPickerModel::kHexField;
  for (int i = 0; i < 3; ++i) {
    if (channels_[std::size_t(i)] && channels_[std::size_t(i)]->editor()->hasFocus()) focused = i;
  }
  model_.setFocusedField(focused);
}

// Replaces the three channel columns with ones for the current format. Hex has none, so switching
// to it only clears the old ones.
void FwColorPicker::rebuildChannelFields() {
  for (QWidget* w : channelColumns_) fwDiscard(w);
  channelColumns_.clear();
  // The pointers are cleared with their columns so that readFocus() and refresh() do not reach
  // into discarded fields.
  channels_ = {};
  if (model_.format() == FwColorPickerFormat::hex) return;
  const FenwykTexts& texts = FenwykTexts::of(this);
  for (int i = 0; i < 3; ++i) {
    const FwChannelSpec spec = FwColorPickerModel::channelSpec(model_.format(), i);
    auto* col = new QWidget(fields_);
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* letter = new FwTextBlock(QString(spec.letter), FwText::caption(this), col);
    v->addWidget(letter);
    // An edit in one channel sends the texts of all three. The handler looks them up in channels_
    // when it runs, by which time the loop has filled every slot.
    auto* field = FwNumberField::create(QStringLiteral("0"), spec.unit, spec.maximum, [this](const QString&) {
      readFocus();
      model_.channelsEdited({channels_[0]->text(), channels_[1]->text(), channels_[2]->text()});
    }, col);
    setViewKey(field, QStringLiteral("fw-color-picker-channel-%1").arg(i));
    setAccessibleLabel(field->editor(), channelLabel(texts, model_.format(), i));
    connect(field->editor(), &QLineEdit::editingFinished, this, [this] {
      // Focus may have moved on to a neighbouring channel, so it is read afresh instead of
      // cleared. The refresh then rewrites the fields except the one that now has focus.
      readFocus();
      model_.syncFields();
      refresh();
    });
    v->addWidget(field);
    fieldsRow_->addWidget(col, 1);
    channels_[std::size_t(i)] = field;
    channelColumns_.push_back(col);
  }
}

void FwColorPicker::showEvent(QShowEvent* event) {
  // A picker built before its dialog joined a window read the caption's
  // colour from no theme: it takes that of the window it is shown in.
  hint_->setStyle(FwText::caption(this).withEllipsis(false));
  QWidget::showEvent(event);
}

void FwColorPicker::refresh() {
  const FenwykTexts& texts = FenwykTexts::of(this);
  const FwHsvColor hsv = model_.hsv();
  const FwColor current = model_.current();
  preview_->setColor(current, texts.chosenColor(current.toHex()));
  area_->setColor(hsv);
  area_->setTexts(texts.saturationAndBrightness(),
                  texts.saturationBrightnessValue(fwPercent(hsv.saturation), fwPercent(hsv.value)));
  hue_->setHue(hsv.hue);
  hue_->setTexts(texts.hue(), texts.hueDegrees(fwWholeDegrees(hsv.hue)));
  const int format = int(model_.format());
  tabs_->build({"HEX", "RGB", "HSB", "HSL"}, [format](int i) { return i == format; },
               [this](int i) {
                 if (model_.formatTapped(i)) {
                   // Dropping focus makes a line edit emit editingFinished, so the pending edit is
                   // finished before the refresh below.
                   if (QWidget* f = focusWidget()) f->clearFocus();
                   refresh();
                 }
               });
  // Fields are rebuilt only on a change of format, or when a channel format has no fields yet.
  // Rebuilding on every refresh would destroy the field under the user's cursor after each
  // keystroke.
  if (builtFormat_ != model_.format() || (model_.format() != FwColorPickerFormat::hex && !channels_[0])) {
    builtFormat_ = model_.format();
    rebuildChannelFields();
  }
  hex_->setVisible(model_.format() == FwColorPickerFormat::hex);
  // A focused field keeps what the user typed; normalised text from the model would otherwise
  // replace it and disturb the typing.
  if (model_.focusedField() != FwColorPickerModel::kHexField) hex_->setText(model_.hexText());
  for (int i = 0; i < 3; ++i) {
    if (channels_[std::size_t(i)] && model_.focusedField() != i) channels_[std::size_t(i)]->setText(model_.channelText(i));
  }
  save_->setOnPressed(model_.canSaveFavorite() ? std::function<void()>([this] { model_.saveFavorite(); }) : nullptr);
  switch (model_.favoritesHint()) {
    case FwFavoritesHint::empty: hint_->setText(texts.favoritesEmptyHint()); break;
    case FwFavoritesHint::normal: hint_->setText(texts.favoritesHint()); break;
    case FwFavoritesHint::full: hint_->setText(texts.favoritesFullHint(model_.maxFavorites())); break;
  }
  std::vector<FwColorPaletteEntry> entries;
  // The hex code is the id as well as the label, so favoriteTapped() and removeFavoriteAsked()
  // receive hex strings.
  for (const FwColor& c : model_.favorites()) entries.push_back({c.toHex(), c, c.toHex()});
  palette_->setEntries(entries, model_.selectedFavoriteId(), [this](const QString& id) { model_.favoriteTapped(id); },
                       [this](const QString& id) { removeFavoriteAsked(id); }, texts.removeAction());
  paletteBox_->setVisible(!entries.empty());
}

// Asks before removing. The answer may arrive after the picker has been destroyed, so the callback
// holds a QPointer, which turns null then, and its own copy of id.
void FwColorPicker::removeFavoriteAsked(const QString& id) {
  const FenwykTexts& texts = FenwykTexts::of(this);
  QPointer<FwColorPicker> self(this);
  FwConfirmSheet::show(this, texts.removeFromFavoritesTitle(), texts.removeFavoriteMessage(id), texts.keep(), texts.remove(),
                       [self, id](bool yes) {
                         if (yes && self) self->model_.removeFavorite(id);
                       });
}

}  // namespace vellumo::kits
