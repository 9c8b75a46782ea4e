// A 1-point line in the theme's divider colour, across or down its parent.
#pragma once
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include "kits/fenwyk/fw_theme.h"

namespace vellumo::kits {

class TyDividerLine final : public QWidget {
 public:
  enum class Direction { horizontal, vertical };
  explicit TyDividerLine(Direction direction, QWidget* parent = nullptr) : QWidget(parent) {
    if (direction == Direction::vertical) setFixedWidth(1);
    else setFixedHeight(1);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), FwTheme::of(this).divider.toQColor()); }
};

}  // namespace vellumo::kits
