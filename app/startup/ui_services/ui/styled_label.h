// StyledLabel: a label whose font and colour follow a text style of the
// nearest app theme, restyled whenever the theme is replaced; links in it
// take the theme's accent.
#pragma once

#include <QtWidgets/QLabel>

#include <functional>

#include "kits/fenwyk/fw_text_style.h"

namespace vellumo {

class StyledLabel final : public QLabel {
 public:
  using Style = std::function<kits::FwTextStyle(const QObject* context)>;
  StyledLabel(const QString& text, Style style, QWidget* parent = nullptr);
  void restyle();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  Style style_;
};

}  // namespace vellumo
