// StyledLabel: a label whose font and colour follow a text style of the
// nearest app theme, restyled whenever the theme is replaced; links in it
// take the theme's accent.
#pragma once

#include <QtWidgets/QLabel>

#include <functional>
#include <utility>
#include <vector>

#include "kits/fenwyk/fw_text_style.h"

namespace vellumo {

class StyledLabel final : public QLabel {
 public:
  using Style = std::function<kits::FwTextStyle(const QObject* context)>;
  StyledLabel(const QString& text, Style style, QWidget* parent = nullptr);
  void restyle();
  int heightForWidth(int width) const override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // What a height was worked out for: layouts ask again for the same few
  // widths while a screen settles, and a wrapped label lays its text out
  // anew for each ask.
  struct Shape {
    QString text;
    QFont font;
    bool wrap = false;
    int format = 0, margin = 0, indent = 0;
    QMargins contents;
    bool operator==(const Shape&) const = default;
  };
  Shape shape() const;
  Style style_;
  mutable Shape heightShape_;
  mutable std::vector<std::pair<int, int>> heights_;
};

}  // namespace vellumo
