// The component kit's indicator bar: what it paints and when it must lay out
// again or repaint.
//
// The bar is given a value (a fraction 0..1, or none for no fill) and a
// second number (a second fraction, drawn behind the value in the second
// colour, such as what is already buffered). Its colours, an extra value (a
// marker fraction, or none) and an animation come from the nearest
// FwIndicatorScope; without one both colours are opaque #E0E0E0 and there is
// neither an extra value nor an animation. The thickness is always 4 points.
#pragma once

#include <functional>
#include <optional>

#include "kits/fenwyk/fw_color.h"
#include "platform/subscription.h"

namespace vellumo::kits {

// A listenable whose every tick repaints the bars that use it.
struct FwIndicatorAnimation {
  std::function<Subscription(std::function<void()> onTick)> listen;
};

struct FwIndicatorScope {
  std::optional<FwColor> firstColor, secondColor;
  std::optional<double> extraValue;
  const FwIndicatorAnimation* animation = nullptr;  // must outlive the bars under it
  friend bool operator==(const FwIndicatorScope&, const FwIndicatorScope&) = default;
};

struct FwIndicatorRender {
  static constexpr double kThickness = 4;
  static constexpr FwColor kFallbackColor = FwColor::rgb(0xE0E0E0);

  std::optional<double> value;
  double second = 0;
  double thickness = kThickness;
  FwColor firstColor = kFallbackColor, secondColor = kFallbackColor;
  std::optional<double> extraValue;
  const FwIndicatorAnimation* animation = nullptr;

  struct Changes {
    bool relayout = false;  // value or second number
    bool repaint = false;   // a colour or the extra value
    bool animation = false;
  };
  // Writes only what differs from the bar's settings and `scope` (none when
  // no scope is above the bar), and says what that calls for.
  Changes update(std::optional<double> newValue, double newSecond, const FwIndicatorScope* scope);
};

}  // namespace vellumo::kits
