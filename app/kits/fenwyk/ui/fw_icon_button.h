// FwIconButton: a square button showing one kit icon; FwTitleText: the
// kit's header title.
//
// The button is disabled exactly when it has no press callback. With an
// enlarged hit area a button smaller than 48 points is surrounded by
// transparent padding that also takes the press.
#pragma once
#include <QtWidgets/QWidget>

#include "kits/fenwyk/fw_color_surfaces.h"
#include "kits/fenwyk/fw_icons.h"
#include "kits/fenwyk/fw_sizes.h"
#include "kits/fenwyk/ui/fw_pressable.h"

namespace vellumo::kits {

class FwIconButton final : public FwPressable {
 public:
  FwIconButton(FwIcons icon, const QString& semanticLabel, std::function<void()> onPressed,
               FwButtonSizeType size = FwButtonSizeType::xxs, bool expandHitArea = false, QWidget* parent = nullptr);

  // The slot around the button is already at least 48 points wide.
  void setWidthFixed(bool fixedAtLeast48);
  FwHitPadding hitPadding() const { return padding_; }
  // The button's square inside the widget.
  QRectF buttonRect() const;
  // Presses the button as a tap would.
  void press();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void activate() override { press(); }
  void onPressedChanged() override;

 private:
  void refit();
  FwIcons icon_;
  double edge_;
  bool expand_;
  FwHitPadding padding_;
};

class FwTitleText final : public QWidget {
 public:
  explicit FwTitleText(const QString& text, bool ellipsis = true, QWidget* parent = nullptr);
  void setText(const QString& text);
  QString text() const { return text_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString text_;
  bool ellipsis_;
};

}  // namespace vellumo::kits
