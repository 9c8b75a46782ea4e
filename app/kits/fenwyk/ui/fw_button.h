// FwButton: the kit's filled text button, primary (accent) or secondary,
// with an optional leading icon and a label that wraps instead of being cut.
// Without a press callback it is disabled and drawn faded.
#pragma once
#include <functional>
#include <optional>

#include "kits/fenwyk/fw_icons.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/fenwyk/ui/fw_pressable.h"

namespace vellumo::kits {

class FwTextBlock;

struct FwButtonLook {
  FwColor fill, label;
  int weight;
  double padding;
  static FwButtonLook of(const FwTheme& theme, bool primary, bool hasIcon);
};

class FwButton final : public FwPressable {
 public:
  FwButton(const QString& label, std::optional<FwIcons> icon, std::function<void()> onPressed, bool primary,
           QWidget* parent = nullptr);
  void click() { runOnPressed(); }
  bool isPrimary() const { return primary_; }
  FwButtonLook look() const;
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void activate() override { click(); }
  void onPressedChanged() override;

 private:
  void restyle();
  void place();
  std::optional<FwIcons> icon_;
  bool primary_;
  FwTextBlock* label_;
};

}  // namespace vellumo::kits
