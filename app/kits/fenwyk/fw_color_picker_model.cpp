/*
 * Holds the picker's colour as HSV and keeps the hex text, the channel texts and the favourites
 * beside it. Edits that parse reach commit, directly or through setColor; it stores the colour,
 * refreshes the texts and then calls onChanged. The focus the view reports through setFocusedField
 * decides which text syncFields leaves alone. Favourites change separately from the colour and are
 * reported through onFavoritesChanged.
 */
#include "kits/fenwyk/fw_color_picker_model.h"

#include <algorithm>
#include <cmath>

#include "kits/fenwyk/fw_feedback.h"
#include "kits/fenwyk/hex_color.h"

namespace vellumo::kits {
namespace {

int byteOf(double fraction) { return int(std::lround(std::clamp(fraction, 0.0, 1.0) * 255.0)); }

// The % operator keeps the sign of the dividend, so a negative remainder is raised by m: with m
// 360, -30 gives 330 and 360 gives 0.
int positiveModulo(int value, int m) {
  const int r = value % m;
  return r < 0 ? r + m : r;
}

}  // namespace

FwColorPickerModel::FwColorPickerModel(FwColor initialColor, QVariant source, std::vector<FwColor> favorites,
                                       int maxFavorites)
    : hsv_(FwHsvColor::fromColor(initialColor.withAlpha(1))),
      source_(std::move(source)),
      favorites_(std::move(favorites)),
      maxFavorites_(maxFavorites) {
  syncFields();
}

void FwColorPickerModel::commit(const FwHsvColor& hsv, const QVariant& source) {
  hsv_ = hsv;
  source_ = source;
  syncFields();
  // Called last, so a listener that reads the model sees the new colour, source and texts.
  if (onChanged) onChanged({current(), source_});
}

void FwColorPickerModel::setColor(const FwColor& color, const QVariant& source) {
  const FwHsvColor hsv = FwHsvColor::fromColor(color.withAlpha(1));
  // Greys (saturation 0) and black (value 0) have no hue of their own. Setting #808080 while the
  // hue is 200 therefore commits saturation 0 with hue 200, and the hue slider stays put.
  if (hsv.saturation != 0 && hsv.value != 0) commit(hsv, source);
  else commit(hsv.withHue(hsv_.hue), source);
}

std::array<int, 3> FwColorPickerModel::channelValues() const {
  const FwColor c = current();
  switch (format_) {
    case FwColorPickerFormat::hex:
    case FwColorPickerFormat::rgb:
      return {byteOf(c.r), byteOf(c.g), byteOf(c.b)};
    case FwColorPickerFormat::hsb:
      return {fwWholeDegrees(hsv_.hue), fwPercent(hsv_.saturation), fwPercent(hsv_.value)};
    case FwColorPickerFormat::hsl: {
      const FwHslColor hsl = FwHslColor::fromColor(c);
      // The hue is taken from hsv_ because a grey converted to HSL would have lost it.
      return {fwWholeDegrees(hsv_.hue), fwPercent(hsl.saturation), fwPercent(hsl.lightness)};
    }
  }
  return {};
}

void FwColorPickerModel::syncFields() {
  const QString hex = current().toHex();
  // The comparison ignores case, so a typed "#ff8800" is left as it is when the colour is #FF8800.
  if (focused_ != kHexField && hexText_.toUpper() != hex) hexText_ = hex;
  const auto values = channelValues();
  for (int i = 0; i < 3; ++i) {
    const QString text = QString::number(values[std::size_t(i)]);
    if (focused_ != i && channelTexts_[std::size_t(i)] != text) channelTexts_[std::size_t(i)] = text;
  }
}

void FwColorPickerModel::channelsEdited(const std::array<QString, 3>& texts) {
  // Stored before parsing, so half-typed text is kept. If one field is not a whole number, for
  // example empty, the colour stays unchanged.
  channelTexts_ = texts;
  std::array<int, 3> v{};
  for (std::size_t i = 0; i < 3; ++i) {
    bool ok = false;
    v[i] = texts[i].trimmed().toInt(&ok);
    if (!ok) return;
  }
  auto percent = [](int x) { return std::clamp(x, 0, 100) / 100.0; };
  switch (format_) {
    case FwColorPickerFormat::hsb:
      // Commits the HSV values directly instead of going through RGB, so 200, 50, 0 keeps
      // saturation 0.5 although the colour is black.
      commit({1.0, double(positiveModulo(v[0], 360)), percent(v[1]), percent(v[2])});
      return;
    case FwColorPickerFormat::hsl: {
      const FwColor built = FwHslColor{1.0, double(positiveModulo(v[0], 360)), percent(v[1]), percent(v[2])}.toColor();
      // An edit that lands on the same 8-bit colour is not committed; a commit would replace the
      // finer stored HSV values and clear the source.
      if (built.argb32() != current().argb32()) setColor(built);
      return;
    }
    case FwColorPickerFormat::hex:
    case FwColorPickerFormat::rgb: {
      auto channel = [](int x) { return std::clamp(x, 0, 255) / 255.0; };
      const FwColor built{1.0, channel(v[0]), channel(v[1]), channel(v[2])};
      if (built.argb32() != current().argb32()) setColor(built);
      return;
    }
  }
}

void FwColorPickerModel::hexEdited(const QString& text) {
  hexText_ = text;
  const auto color = HexColor::tryParse(text);
  if (color && color->argb32() != current().argb32()) setColor(*color);
}

void FwColorPickerModel::hexSubmitted() {
  // Focus must go before the sync, which would otherwise skip the hex field and leave unfinished
  // text in it.
  if (focused_ == kHexField) focused_.reset();
  syncFields();
}

bool FwColorPickerModel::formatTapped(int index) {
  const auto format = FwColorPickerFormat(std::clamp(index, 0, 3));
  if (format == format_) return false;
  FwFeedback::selectionClick();
  // With no field focused, syncFields rewrites all the channel texts in the new format's values.
  focused_.reset();
  format_ = format;
  syncFields();
  return true;
}

void FwColorPickerModel::favoriteTapped(const QString& id) {
  if (const auto color = HexColor::tryParse(id)) setColor(*color);
}

// Refuses a colour when the list is full or already holds the same 8-bit ARGB value.
bool FwColorPickerModel::canSaveFavorite() const {
  if (int(favorites_.size()) >= maxFavorites_) return false;
  const std::uint32_t argb = current().argb32();
  return std::none_of(favorites_.begin(), favorites_.end(), [&](const FwColor& c) { return c.argb32() == argb; });
}

void FwColorPickerModel::saveFavorite() {
  if (!canSaveFavorite()) return;
  FwFeedback::selectionClick();
  favorites_.insert(favorites_.begin(), current());
  // Hands out a copy, so a listener that calls replaceFavorites does not alter the list it is
  // reading.
  if (onFavoritesChanged) onFavoritesChanged(std::vector<FwColor>(favorites_));
}

// The id must have the form toHex gives, "#" and upper-case digits. Listeners are called even when
// nothing matched.
void FwColorPickerModel::removeFavorite(const QString& id) {
  std::erase_if(favorites_, [&](const FwColor& c) { return c.toHex() == id; });
  if (onFavoritesChanged) onFavoritesChanged(std::vector<FwColor>(favorites_));
}

std::optional<QString> FwColorPickerModel::selectedFavoriteId() const {
  if (source_.isValid()) return std::nullopt;
  return current().toHex();
}

FwFavoritesHint FwColorPickerModel::favoritesHint() const {
  if (favorites_.empty()) return FwFavoritesHint::empty;
  if (int(favorites_.size()) >= maxFavorites_) return FwFavoritesHint::full;
  return FwFavoritesHint::normal;
}

// The index must be 0 to 2, as it picks a letter from the literal.
FwChannelSpec FwColorPickerModel::channelSpec(FwColorPickerFormat format, int index) {
  static const QString degree = QStringLiteral("°"), percent = QStringLiteral("%");
  switch (format) {
    case FwColorPickerFormat::hex:
    case FwColorPickerFormat::rgb:
      return {QChar(u"RGB"[index]), 255, {}};
    case FwColorPickerFormat::hsb:
      return index == 0 ? FwChannelSpec{u'H', 359, degree} : FwChannelSpec{QChar(u"HSB"[index]), 100, percent};
    case FwColorPickerFormat::hsl:
      return index == 0 ? FwChannelSpec{u'H', 359, degree} : FwChannelSpec{QChar(u"HSL"[index]), 100, percent};
  }
  return {};
}

}  // namespace vellumo::kits
