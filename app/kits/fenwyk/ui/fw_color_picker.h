// FwColorPicker: the kit's full colour picker — preview, saturation and
// brightness area, hue slider, HEX/RGB/HSB/HSL tabs with their fields, and
// the favourites with a save button. The working colour and the fields
// live in an FwColorPickerModel; this widget lays them out and feeds user
// input to it.
#pragma once
#include <QtWidgets/QWidget>
#include <array>
#include <functional>
#include <vector>

#include "kits/fenwyk/fw_color_picker_model.h"

class QVBoxLayout;
class QHBoxLayout;

namespace vellumo::kits {

class FwCategoriesRow;
class FwColorPalette;
class FwColorPreview;
class FwHueSlider;
class FwIconButton;
class FwSaturationBrightnessArea;
class FwTextBlock;
class FwTextField;

class FwColorPicker final : public QWidget {
  Q_OBJECT

 public:
  FwColorPicker(FwColor initialColor, QVariant source, std::function<void(const FwPickedColor&)> onChanged,
                std::vector<FwColor> favoriteColors, std::function<void(const std::vector<FwColor>&)> onFavoritesChanged,
                int maxFavorites = 50, QWidget* parent = nullptr);

  // The caller handed a new favourites list.
  void setFavoriteColors(std::vector<FwColor> favorites);
  FwColorPickerModel& model() { return model_; }
  FwSaturationBrightnessArea* area() const { return area_; }
  FwTextField* hexField() const { return hex_; }
  FwTextField* channelField(int i) const { return channels_[std::size_t(i)]; }
  FwIconButton* saveButton() const { return save_; }
  FwColorPalette* favoritesPalette() const { return palette_; }
  FwCategoriesRow* formatTabs() const { return tabs_; }
  void removeFavoriteAsked(const QString& id);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void readFocus();
  void refresh();
  void rebuildChannelFields();
  FwColorPickerModel model_;
  FwColorPickerFormat builtFormat_ = FwColorPickerFormat::hex;
  FwColorPreview* preview_;
  FwSaturationBrightnessArea* area_;
  FwHueSlider* hue_;
  FwCategoriesRow* tabs_;
  QWidget* fields_;
  QHBoxLayout* fieldsRow_;
  FwTextField* hex_ = nullptr;
  std::array<FwTextField*, 3> channels_{};
  std::vector<QWidget*> channelColumns_;
  FwIconButton* save_;
  FwTextBlock* hint_;
  FwColorPalette* palette_;
  QWidget* paletteBox_;
};

}  // namespace vellumo::kits
