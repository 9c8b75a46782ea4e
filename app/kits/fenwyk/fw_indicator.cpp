/*
 * Copies an indicator bar's inputs into its render state and reports which of them changed, so
 * that the caller can lay out or repaint only when needed.
 */
#include "kits/fenwyk/fw_indicator.h"

namespace vellumo::kits {
namespace {

template <typename T>
bool assign(T& field, const T& next) {
  if (field == next) return false;
  field = next;
  return true;
}

}  // namespace

FwIndicatorRender::Changes FwIndicatorRender::update(std::optional<double> newValue, double newSecond,
                                                     const FwIndicatorScope* scope) {
  Changes changes;
  // The |= does not short-circuit, so each assign runs and stores its value even when an earlier
  // one already set the flag.
  changes.relayout |= assign(value, newValue);
  changes.relayout |= assign(second, newSecond);
  thickness = kThickness;
  changes.repaint |= assign(firstColor, scope && scope->firstColor ? *scope->firstColor : kFallbackColor);
  changes.repaint |= assign(secondColor, scope && scope->secondColor ? *scope->secondColor : kFallbackColor);
  changes.repaint |= assign(extraValue, scope ? scope->extraValue : std::nullopt);
  changes.animation = assign(animation, scope ? scope->animation : nullptr);
  return changes;
}

}  // namespace vellumo::kits
