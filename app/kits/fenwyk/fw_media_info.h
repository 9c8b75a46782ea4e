// FwMediaInfo: what the platform says about presentation, as a scope.
//
// The window root provides it from a ReducedMotionSource (and refreshes it
// when the platform setting changes) and the text scale its owner sets;
// FwMotion reads the one, the kit's text presets the other. Without one
// above a context motion is not reduced and text is not scaled.
#pragma once
#include <functional>
#include <memory>
#include <utility>

#include "kits/runtime/kit_scope.h"

namespace vellumo::kits {

struct FwMediaInfo {
  bool disableAnimations = false;
  // The factor on the size of every kit text style: the platform's text
  // scale times the application's text zoom.
  double textScale = 1.0;

  static void provide(QObject* host, FwMediaInfo info) { KitScope<FwMediaInfo>::provide(host, info); }
  static const FwMediaInfo* maybeOf(const QObject* context) { return KitScope<FwMediaInfo>::maybeOf(context); }
  static double textScaleOf(const QObject* context) {
    const FwMediaInfo* info = maybeOf(context);
    return info ? info->textScale : 1.0;
  }
  // Calls `changed` with the new scale each time the text scale seen at
  // `context` changes (not when only the motion setting does). Ends with
  // `owner` or `context`.
  static void watchTextScale(const QObject* context, QObject* owner, std::function<void(double)> changed) {
    auto seen = std::make_shared<double>(textScaleOf(context));
    KitScope<FwMediaInfo>::watch(context, owner, [seen, changed = std::move(changed)](const FwMediaInfo& info) {
      if (std::exchange(*seen, info.textScale) != info.textScale) changed(info.textScale);
    });
  }

  friend bool operator==(const FwMediaInfo&, const FwMediaInfo&) = default;
};

}  // namespace vellumo::kits
