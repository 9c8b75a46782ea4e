// FwMediaInfo: what the platform says about presentation, as a scope.
//
// The window root provides it from a ReducedMotionSource (and refreshes it
// when the platform setting changes); FwMotion reads it. Without one above a
// context motion is not reduced.
#pragma once
#include "kits/runtime/kit_scope.h"

namespace vellumo::kits {

struct FwMediaInfo {
  bool disableAnimations = false;

  static void provide(QObject* host, FwMediaInfo info) { KitScope<FwMediaInfo>::provide(host, info); }
  static const FwMediaInfo* maybeOf(const QObject* context) { return KitScope<FwMediaInfo>::maybeOf(context); }

  friend bool operator==(const FwMediaInfo&, const FwMediaInfo&) = default;
};

}  // namespace vellumo::kits
