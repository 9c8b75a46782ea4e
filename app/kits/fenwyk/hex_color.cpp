/*
 * Turns hex text into an opaque colour, or into nullopt when it doesn't fit. Both entry points
 * deal with the hash sign first, then share one digit loop. codeOf lets that loop read QString and
 * string_view characters alike.
 */
#include "kits/fenwyk/hex_color.h"

namespace vellumo::kits {
namespace {

char16_t codeOf(QChar c) { return c.unicode(); }
// Goes through unsigned char so that a byte above 127 isn't sign-extended.
char16_t codeOf(char c) { return char16_t(static_cast<unsigned char>(c)); }

int hexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Six hex digits as 0xRRGGBB; none for anything else.
template <typename Text>
std::optional<std::uint32_t> sixHexDigits(const Text& digits) {
  if (digits.size() != 6) return std::nullopt;
  std::uint32_t rgb = 0;
  for (const auto c : digits) {
    const int d = hexDigitValue(codeOf(c));
    if (d < 0) return std::nullopt;
    // Each digit pushes the earlier ones up four bits: "1a" gives 0x1, then 0x1a.
    rgb = (rgb << 4) | std::uint32_t(d);
  }
  return rgb;
}

}  // namespace

std::optional<FwColor> HexColor::tryParse(const QString& text) {
  QString digits = text.trimmed();
  if (const qsizetype hash = digits.indexOf(u'#'); hash >= 0) digits.remove(hash, 1);
  // Runs after the hash is gone, so "#1af" counts as three digits and becomes "11aaff".
  if (digits.size() == 3) digits = QString(2, digits[0]) + QString(2, digits[1]) + QString(2, digits[2]);
  const std::optional<std::uint32_t> rgb = sixHexDigits(QStringView(digits));
  return rgb ? std::optional(FwColor::rgb(*rgb)) : std::nullopt;
}

std::optional<FwColor> HexColor::parse(std::string_view text) {
  if (text.size() != 7 || text.front() != '#') return std::nullopt;
  const std::optional<std::uint32_t> rgb = sixHexDigits(text.substr(1));
  return rgb ? std::optional(FwColor::rgb(*rgb)) : std::nullopt;
}

}  // namespace vellumo::kits
