// FwTextStyle: a resolved kit text style, the kits' equivalent of a toolkit
// text style: family, size in logical pixels (the platform's points at one
// pixel each), weight, colour and overflow.
#pragma once
#include <QtCore/QString>
#include <QtGui/QFont>

#include "kits/fenwyk/fw_color.h"

namespace vellumo::kits {

struct FwTextStyle {
  QString family;  // the family name the font database knows
  double size = 14;
  int weight = 400;  // 100..900
  bool italic = false;
  FwColor color;
  bool ellipsis = true;  // elide overflowing text; false lets it show

  FwTextStyle withColor(FwColor c) const { auto s = *this; s.color = c; return s; }
  FwTextStyle withWeight(int w) const { auto s = *this; s.weight = w; return s; }
  FwTextStyle withSize(double pt) const { auto s = *this; s.size = pt; return s; }
  FwTextStyle withEllipsis(bool on) const { auto s = *this; s.ellipsis = on; return s; }

  // The QFont of this style: its pixel size is `size` rounded to a whole
  // pixel (at least 1), whatever the device's dpi; weight on Qt's 1..1000
  // scale.
  QFont font() const;

  friend bool operator==(const FwTextStyle&, const FwTextStyle&) = default;
};

}  // namespace vellumo::kits
