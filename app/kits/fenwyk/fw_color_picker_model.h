// FwColorPickerModel: the colour picker's working colour, fields and
// favourites, without a widget.
//
// The colour lives as HSV so a grey or black keeps the hue the user had.
// Every change goes through commit(): store the colour, bring every field
// that the user is not typing in into line, report the colour (always
// opaque). The favourites are a copy of the caller's list; every change is
// handed back through onFavoritesChanged.
#pragma once
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "kits/fenwyk/fw_hsv_color.h"

namespace vellumo::kits {

enum class FwColorPickerFormat { hex, rgb, hsb, hsl };
QString textForm(FwColorPickerFormat format);

struct FwPickedColor {
  FwColor color;
  QVariant source;  // invalid when absent
};

// What one channel field shows for a format.
struct FwChannelSpec {
  QChar letter;
  int maximum;
  QString unit;  // empty when none
};

enum class FwFavoritesHint { empty, normal, full };

class FwColorPickerModel {
 public:
  // The field that holds keyboard focus, as the view reports it.
  static constexpr int kHexField = -1;

  FwColorPickerModel(FwColor initialColor, QVariant source, std::vector<FwColor> favorites, int maxFavorites);

  std::function<void(const FwPickedColor&)> onChanged;
  std::function<void(const std::vector<FwColor>&)> onFavoritesChanged;

  // The single path of every colour change.
  void commit(const FwHsvColor& hsv, const QVariant& source = {});
  // Commits `color` (alpha forced opaque), keeping the current hue for greys.
  void setColor(const FwColor& color, const QVariant& source = {});
  void syncFields();

  // Edits reported by the view (the texts are the fields' new contents).
  void channelsEdited(const std::array<QString, 3>& texts);
  void hexEdited(const QString& text);
  void hexSubmitted();
  // Returns true when the format changed (the view then clears focus first).
  bool formatTapped(int index);
  void favoriteTapped(const QString& id);
  void areaChanged(const FwHsvColor& hsv) { commit(hsv); }
  void hueChanged(double hue) { commit(hsv_.withHue(hue)); }

  bool canSaveFavorite() const;
  void saveFavorite();
  // Removes every favourite whose hex text is `id`.
  void removeFavorite(const QString& id);
  // The caller handed a new list object.
  void replaceFavorites(std::vector<FwColor> favorites) { favorites_ = std::move(favorites); }

  void setFocusedField(std::optional<int> field) { focused_ = field; }
  std::optional<int> focusedField() const { return focused_; }

  FwHsvColor hsv() const { return hsv_; }
  FwColor current() const { return hsv_.withAlpha(1).toColor(); }
  const QVariant& source() const { return source_; }
  FwColorPickerFormat format() const { return format_; }
  const std::vector<FwColor>& favorites() const { return favorites_; }
  int maxFavorites() const { return maxFavorites_; }
  const QString& hexText() const { return hexText_; }
  const QString& channelText(int i) const { return channelTexts_[std::size_t(i)]; }
  // The favourite shown selected: the current hex while no source is set.
  std::optional<QString> selectedFavoriteId() const;
  FwFavoritesHint favoritesHint() const;
  static FwChannelSpec channelSpec(FwColorPickerFormat format, int index);

 private:
  std::array<int, 3> channelValues() const;

  FwHsvColor hsv_;
  QVariant source_;
  FwColorPickerFormat format_ = FwColorPickerFormat::hex;
  std::vector<FwColor> favorites_;
  int maxFavorites_;
  QString hexText_;
  std::array<QString, 3> channelTexts_;
  std::optional<int> focused_;
};

}  // namespace vellumo::kits
