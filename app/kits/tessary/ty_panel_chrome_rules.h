// The measures of the panel chrome that need no window: the header bar's
// spacing, the loading list's row widths and the thin scrollbar's thumb and
// fade.
#pragma once
#include <chrono>
#include <optional>

namespace vellumo::kits {

struct TyHeaderBarRules {
  static constexpr double kHeight = 44, kPadding = 8, kSpacing = 2;
  // The space between the leading views and the title: 4 when there is a
  // leading view, none otherwise.
  static double leadingGap(int leadingCount) { return leadingCount > 0 ? 4 : 0; }
};

struct TySkeletonListRules {
  static constexpr double kRowHeight = 28, kPadding = 8, kIconSize = 16, kGap = 8, kLineHeight = 10;
  // The width of row `row`'s line as a fraction of its area; the six
  // factors repeat.
  static double widthFactor(int row);
};

struct TyScrollbarRules {
  static constexpr double kThickness = 8, kRadius = 4, kMinThumb = 18, kEdgeMargin = 2, kAlpha = 0.4;
  static constexpr std::chrono::milliseconds kIdleBeforeFade{2000}, kFade{300};

  // The thumb along a track `track` long for a scrolled range
  // [minimum, maximum] at `value` with a page `page` long; none when there
  // is nothing to scroll. Never shorter than kMinThumb (nor than the track).
  struct Thumb {
    double start, length;
    friend bool operator==(const Thumb&, const Thumb&) = default;
  };
  static std::optional<Thumb> thumb(double track, int minimum, int maximum, int page, int value);
  // The value for a thumb whose start stands at `start` on the track.
  static int valueAt(double start, double track, int minimum, int maximum, int page);
};

}  // namespace vellumo::kits
