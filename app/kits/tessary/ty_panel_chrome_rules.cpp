/*
 * Gives the loading rows their widths and converts between a scroll value and the thumb's place.
 * valueAt takes the thumb's length from thumb, so both directions use the same travel: the track
 * less the thumb.
 */
#include "kits/tessary/ty_panel_chrome_rules.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vellumo::kits {

double TySkeletonListRules::widthFactor(int row) {
  static constexpr std::array<double, 6> kFactors{0.72, 0.5, 0.86, 0.6, 0.4, 0.78};
  const int i = row % int(kFactors.size());
  // The remainder keeps the row's sign, so row -1 gives -1 and wraps to index 5.
  return kFactors[std::size_t(i < 0 ? i + int(kFactors.size()) : i)];
}

std::optional<TyScrollbarRules::Thumb> TyScrollbarRules::thumb(double track, int minimum, int maximum, int page,
                                                               int value) {
  const double range = double(maximum) - double(minimum);
  if (range <= 0 || track <= 0) return std::nullopt;
  const double content = range + std::max(page, 0);
  const double visible = content > 0 ? std::max(page, 0) / content : 1.0;
  // Track 100, range 0 to 300 and page 100 show a quarter: length 25, and value 150 starts at
  // 37.5.
  const double length = std::min(track, std::max(kMinThumb, track * visible));
  const double fraction = std::clamp((double(value) - minimum) / range, 0.0, 1.0);
  return Thumb{(track - length) * fraction, length};
}

int TyScrollbarRules::valueAt(double start, double track, int minimum, int maximum, int page) {
  const auto t = thumb(track, minimum, maximum, page, minimum);
  // A thumb as long as the track has no travel to divide by.
  if (!t || track - t->length <= 0) return minimum;
  const double fraction = std::clamp(start / (track - t->length), 0.0, 1.0);
  return minimum + int(std::lround(fraction * (double(maximum) - minimum)));
}

}  // namespace vellumo::kits
