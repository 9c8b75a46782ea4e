// TyInteraction: the state rules under every clickable desktop control.
//
// TyInteractionTracker turns pointer, keyboard and focus input into the set
// of interaction states (hovered, pressed, focused, selected, disabled) and
// decides which taps activate. It holds no widget; TyInteractive (ui/) feeds
// it real events. Focus shows only while KeyboardMode is on.
#pragma once
#include <cstdint>

namespace vellumo::kits {

struct TyInteractionStates {
  bool hovered = false, pressed = false, focused = false, selected = false, disabled = false;
  friend bool operator==(const TyInteractionStates&, const TyInteractionStates&) = default;
};

enum class TyPointerKind { mouse, trackpad, touch, stylus };

struct TyPointerDown {
  TyPointerKind kind = TyPointerKind::mouse;
  bool primaryButton = false;
  bool secondaryButton = false;
  bool controlHeld = false;
  // Identifies the event across nested regions (one menu per click).
  std::uint64_t eventId = 0;
};

// Mouse or trackpad, and the secondary button, or on Apple platforms the
// primary button with Control held. Touch and stylus never are.
bool isContextClick(bool applePlatform, const TyPointerDown& event);

class TyInteractionTracker {
 public:
  void setEnabled(bool enabled) { enabled_ = enabled; if (!enabled) pressed_ = false; }
  void setSelected(bool selected) { selected_ = selected; }
  // Returns true when the hovered state really changed.
  bool setHovered(bool hovered);
  void pressDown() { if (enabled_) pressed_ = true; }
  void pressEnd() { pressed_ = false; }
  void setFocusReported(bool focused) { focusReported_ = focused; }

  // The states now: focused needs reported focus, primary focus and
  // keyboard mode together.
  TyInteractionStates states(bool hasPrimaryFocus, bool keyboardMode) const;

  // A pointer-down: true when it opens the context menu (the region has one,
  // the click is a context click, and no other region has opened a menu for
  // this event). A Control-click also suppresses the tap that follows.
  bool pointerDownOpensMenu(const TyPointerDown& event, bool hasContextMenu, bool applePlatform);
  // A completed tap: true when it activates the region.
  bool tapActivates();

 private:
  bool enabled_ = false, selected_ = false;
  bool hovered_ = false, pressed_ = false, focusReported_ = false;
  bool suppressNextTap_ = false;
};

}  // namespace vellumo::kits
