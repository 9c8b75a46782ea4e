// The block gutter without its widgets: which block it serves while the
// pointer moves between blocks and their buttons, where a dragged block
// would land, how fast the page scrolls near its edges, and whether a press
// on the handle was a click.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/timer_source.h"

namespace vellumo {

// The hovered block: it stays 150 ms after the pointer left both the block
// and the gutter's buttons; moving from a block to its buttons keeps it.
class BlockGutterController {
 public:
  BlockGutterController(const BlockGutterController&) = delete;
  BlockGutterController& operator=(const BlockGutterController&) = delete;
  static constexpr std::chrono::milliseconds kHideDelay{150};

  // Borrows `timers`; `changed` runs when the hovered block changes.
  BlockGutterController(TimerSource& timers, std::function<void()> changed)
      : timers_(timers), changed_(std::move(changed)) {}

  void show(const std::string& blockUid);
  void scheduleHide(const std::string& blockUid);
  void enterGutter();
  void leaveGutter();
  const std::optional<std::string>& hovered() const { return hovered_; }

 private:
  void startHide(bool checkUid, std::string blockUid);
  void set(std::optional<std::string> blockUid);

  TimerSource& timers_;
  std::function<void()> changed_;
  std::optional<std::string> hovered_;
  bool inGutter_ = false;
  std::unique_ptr<PendingTimer> hide_;
};

// One laid-out block: its uid and its vertical extent.
struct GutterBlock {
  std::string uid;
  double top = 0;
  double bottom = 0;
};

struct GutterDropTarget {
  std::optional<std::string> beforeUid;  // none: after the last block
  double lineY = 0;
  friend bool operator==(const GutterDropTarget&, const GutterDropTarget&) = default;
};

struct BlockGutterRules {
  static constexpr double kAutoScrollEdge = 48;
  static constexpr double kAutoScrollMaxSpeed = 18;
  static constexpr double kClickSlop = 4;

  // The block under `y` (top inclusive, bottom exclusive).
  static std::optional<std::string> blockAt(const std::vector<GutterBlock>& blocks, double y);
  // Before the first block whose middle is below `y`; after the last one
  // when there is none. None without blocks.
  static std::optional<GutterDropTarget> dropTarget(const std::vector<GutterBlock>& blocks, double y);
  // The index the dragged block moves to among `order` (uids in document
  // order); none when it stays or is gone.
  static std::optional<int> moveIndex(const std::vector<std::string>& order, const std::string& dragged,
                                      const GutterDropTarget& target);
  // Points to scroll per tick for a pointer at `y` in a view from `top` to
  // `bottom`: up to 18 within 48 of an edge, faster nearer it.
  static double autoScrollSpeed(double top, double bottom, double y);
  // A press and release that moved less than 4 without scrolling.
  static bool isClick(bool scrolled, double distance) { return !scrolled && distance < kClickSlop; }
};

}  // namespace vellumo
