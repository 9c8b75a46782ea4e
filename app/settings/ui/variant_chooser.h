// VariantChooser: the colour variants of one brightness as preview swatches
// in a wrapping row, 8 apart both ways. Pressing a swatch calls back with
// its variant; the chooser keeps no state of its own (the caller rebuilds
// it with the new current variant).
//
// Each swatch (object name "variant-" + brightness + "-" + variant) is a
// preview of the variant's theme, 104 wide: background, a text and a
// secondary-text bar, an accent and a surface block, and the label below.
#pragma once

#include <functional>

#include <QWidget>

#include "kits/appearance/fw_theme_variant.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/ui/ty_interactive.h"

namespace vellumo {

class VariantSwatch final : public kits::TyInteractive {
  Q_OBJECT

 public:
  static constexpr double kWidth = 104, kBoxHeight = 64, kMargin = 8, kRadius = 8, kLabelGap = 4;

  VariantSwatch(kits::FwBrightness brightness, kits::FwThemeVariant variant, bool selected, QWidget* parent = nullptr);
  kits::FwThemeVariant variant() const { return variant_; }
  QSize sizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void draw(QPainter& painter, const QRectF& box, const kits::TyInteractionStates& states) const;
  kits::FwBrightness brightness_;
  kits::FwThemeVariant variant_;
  bool selected_;
  QString label_;
};

class VariantChooser final : public QWidget {
 public:
  static constexpr int kSpacing = 8;

  VariantChooser(kits::FwBrightness brightness, kits::FwThemeVariant current,
                 std::function<void(kits::FwThemeVariant)> onChosen, QWidget* parent = nullptr);
};

}  // namespace vellumo
