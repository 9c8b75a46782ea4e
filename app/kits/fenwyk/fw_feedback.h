// FwFeedback: the platform's selection-click and tap feedback.
//
// Desktop Linux has no haptics, so the default does nothing; a test installs
// a sink to see which feedback a control asked for and when.
#pragma once
#include <functional>

namespace vellumo::kits {

enum class FwFeedbackKind { selectionClick, tap };

class FwFeedback {
 public:
  static void selectionClick() { play(FwFeedbackKind::selectionClick); }
  static void tap() { play(FwFeedbackKind::tap); }
  static void play(FwFeedbackKind kind);
  // Replaces the process-wide sink; an empty function restores the default.
  static void setSink(std::function<void(FwFeedbackKind)> sink);
};

}  // namespace vellumo::kits
