// FwColorChooser: the compact colour control — a none swatch, the recent
// and favourite colours as swatch rows, and a tile that opens the full
// picker; or, with no colours to show, a single "Choose color" button.
// Stateless: the owner passes everything on every build.
#pragma once
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "kits/fenwyk/fw_color.h"

class QVBoxLayout;

namespace vellumo::kits {

class FwColorChooser final : public QWidget {
 public:
  FwColorChooser(QWidget* parent = nullptr);
  void build(std::optional<FwColor> color, const std::vector<FwColor>& recentColors,
             const std::vector<FwColor>& favoriteColors, std::function<void(const FwColor&)> onColorSelected,
             std::function<void()> onChooseMore, std::function<void()> onNoColor);

 private:
  QVBoxLayout* column_;
  QWidget* content_ = nullptr;
};

}  // namespace vellumo::kits
