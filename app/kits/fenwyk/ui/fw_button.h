// FwButton: the kit's filled text button, primary (accent) or secondary,
// with an optional leading icon and a label that wraps instead of being cut.
#pragma once
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

#include "kits/fenwyk/fw_icons.h"
#include "kits/fenwyk/fw_theme.h"

namespace vellumo::kits {

class FwTextBlock;

struct FwButtonLook {
  FwColor fill, label;
  int weight;
  double padding;
  static FwButtonLook of(const FwTheme& theme, bool primary, bool hasIcon);
};

class FwButton final : public QWidget {
 public:
  FwButton(const QString& label, std::optional<FwIcons> icon, std::function<void()> onPressed, bool primary,
           QWidget* parent = nullptr);
  void setOnPressed(std::function<void()> onPressed);
  void click();
  bool isPrimary() const { return primary_; }
  FwButtonLook look() const;
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void restyle();
  void place();
  std::optional<FwIcons> icon_;
  std::function<void()> onPressed_;
  bool primary_;
  bool pressed_ = false;
  FwTextBlock* label_;
};

}  // namespace vellumo::kits
