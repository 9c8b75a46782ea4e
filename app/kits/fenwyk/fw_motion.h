// FwMotion: the reduced-motion rule every animated kit control follows.
//
// Motion is reduced exactly when the platform asks applications to disable
// animations (the FwMediaInfo scope); no configuration value turns it off.
// Every duration a kit control hands to an animation goes through
// `duration`, and every controller start passes `isReduced` to KitAnimation,
// which then jumps to its end.
#pragma once
#include <QtCore/QObject>
#include <chrono>
#include <functional>

namespace vellumo::kits {

class FwMotion {
 public:
  // The platform setting at `context`; false without media information.
  static bool isReduced(const QObject* context);
  // As isReduced, and calls `listener` whenever the setting or the
  // configuration scope above `context` changes, until `owner` goes.
  static bool isReducedListening(const QObject* context, QObject* owner, std::function<void(bool)> listener);
  // For a control's own state: false when it has no context (not mounted).
  static bool isReducedFor(const QObject* maybeContext) { return maybeContext && isReduced(maybeContext); }
  // Zero when motion is reduced at `context`, else `d`.
  static std::chrono::milliseconds duration(const QObject* context, std::chrono::milliseconds d) {
    return isReduced(context) ? std::chrono::milliseconds(0) : d;
  }
};

}  // namespace vellumo::kits
