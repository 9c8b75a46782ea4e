#include "kits/fenwyk/hex_color.h"

namespace vellumo::kits {
namespace {

int hexDigit(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  return -1;
}

}  // namespace

std::optional<FwColor> HexColor::tryParse(const QString& text) {
  QString digits = text.trimmed();
  if (digits.startsWith(u'#')) digits.remove(0, 1);
  if (digits.size() == 3) digits = QString(2, digits[0]) + QString(2, digits[1]) + QString(2, digits[2]);
  if (digits.size() != 6) return std::nullopt;
  std::uint32_t rgb = 0;
  for (QChar c : digits) {
    const int d = hexDigit(c);
    if (d < 0) return std::nullopt;
    rgb = (rgb << 4) | std::uint32_t(d);
  }
  return FwColor::rgb(rgb);
}

}  // namespace vellumo::kits
