// The colour functions the colour popovers and the colour dialog share.
//
// A colour text is "#" and six upper-case hex digits of a colour's RGB part
// (FwColor::toHex). Two colours are the same value when their 32-bit ARGB
// values are equal, so a translucent colour differs from its opaque form.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "kits/fenwyk/fw_color.h"

namespace vellumo {

struct Colors {
  static bool sameValue(const kits::FwColor& a, const kits::FwColor& b) { return a.argb32() == b.argb32(); }
  static bool holds(const std::vector<kits::FwColor>& list, const kits::FwColor& color);
  // Each text read as typed text (kits::HexColor::tryParse); unreadable ones
  // left out, order kept.
  static std::vector<kits::FwColor> readEach(const std::vector<std::string>& texts);
  // The colour text of each colour, in order.
  static std::vector<std::string> texts(const std::vector<kits::FwColor>& colors);
};

struct RecentColors {
  static constexpr std::size_t kMax = 8;
  // `color` made opaque first, then every colour of `list` that is not the
  // same value as it, in order, at most kMax in all.
  static std::vector<kits::FwColor> push(const std::vector<kits::FwColor>& list, const kits::FwColor& color);
  // Each stored text read strictly ("#" and six hex digits); unreadable
  // ones, colour names among them, left out, order kept.
  static std::vector<kits::FwColor> parse(const std::vector<std::string>& texts);
};

}  // namespace vellumo
