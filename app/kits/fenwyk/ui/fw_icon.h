// FwIcon: the control that draws one kit icon in a size x size box.
//
// Without a colour it draws in the context's FwTheme.icon, under the
// context's icon configuration; it repaints when the theme or configuration
// scope above it changes. A semantic label makes it one accessible image.
#pragma once
#include <QtWidgets/QWidget>
#include <optional>

#include "kits/fenwyk/fw_icon_picture.h"

namespace vellumo::kits {

class FwIcon final : public QWidget {
 public:
  FwIcon(FwIcons icon, double size, QWidget* parent = nullptr);

  void setIcon(FwIcons icon);
  void setColor(std::optional<FwColor> color);
  void setSemanticLabel(const QString& label);
  FwIcons icon() const { return icon_; }
  // The picture as it would be drawn now (colour and configuration resolved).
  FwIconPicture picture() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* event) override;

 private:
  void watchScopes();
  FwIcons icon_;
  double size_;
  std::optional<FwColor> color_;
};

}  // namespace vellumo::kits
