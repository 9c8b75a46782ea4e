#include "kits/tessary/ty_interaction.h"

namespace vellumo::kits {
namespace {
// The last pointer-down that opened a context menu, kit-wide, so nested
// regions open one menu per click (the innermost one, which sees it first).
std::uint64_t gLastMenuEvent = 0;
bool gAnyMenuEvent = false;
}  // namespace

bool isContextClick(bool applePlatform, const TyPointerDown& e) {
  if (e.kind != TyPointerKind::mouse && e.kind != TyPointerKind::trackpad) return false;
  return e.secondaryButton || (applePlatform && e.primaryButton && e.controlHeld);
}

bool TyInteractionTracker::setHovered(bool hovered) {
  if (hovered == hovered_) return false;
  hovered_ = hovered;
  return true;
}

TyInteractionStates TyInteractionTracker::states(bool hasPrimaryFocus, bool keyboardMode) const {
  return {hovered_, pressed_ && enabled_, focusReported_ && hasPrimaryFocus && keyboardMode, selected_, !enabled_};
}

bool TyInteractionTracker::pointerDownOpensMenu(const TyPointerDown& e, bool hasContextMenu, bool apple) {
  suppressNextTap_ = false;
  if (!hasContextMenu || !isContextClick(apple, e)) return false;
  if (gAnyMenuEvent && gLastMenuEvent == e.eventId) return false;
  gAnyMenuEvent = true;
  gLastMenuEvent = e.eventId;
  if (!e.secondaryButton) suppressNextTap_ = true;
  return true;
}

bool TyInteractionTracker::tapActivates() {
  if (suppressNextTap_) {
    suppressNextTap_ = false;
    return false;
  }
  return enabled_;
}

}  // namespace vellumo::kits
