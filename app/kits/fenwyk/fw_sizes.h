// FwPaddingSize and FwButtonSizeType: the component kit's spacing steps and
// square button edges, in points.
#pragma once
#include <QtCore/QString>

namespace vellumo::kits {

enum class FwPaddingSize { xxs, xs, s, l, xxl };
enum class FwButtonSizeType { xxs, m };

constexpr double fwPadding(FwPaddingSize p) {
  switch (p) {
    case FwPaddingSize::xxs: return 4;
    case FwPaddingSize::xs: return 8;
    case FwPaddingSize::s: return 10;
    case FwPaddingSize::l: return 16;
    case FwPaddingSize::xxl: return 24;
  }
  return 0;
}
constexpr double fwButtonEdge(FwButtonSizeType t) { return t == FwButtonSizeType::xxs ? 36 : 48; }

QString textForm(FwPaddingSize p);
QString textForm(FwButtonSizeType t);

}  // namespace vellumo::kits
