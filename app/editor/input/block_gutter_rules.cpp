/*
 * Tracks which block the gutter serves and works out drops and scrolling from plain coordinates.
 * BlockGutterController sends its changes through set(), which reports only real ones, and keeps a
 * single pending hide in hide_. BlockGutterRules holds no state: dropTarget() turns a pointer
 * position into a gap, and moveIndex() turns that gap into an index.
 */
#include "editor/input/block_gutter_rules.h"

#include <algorithm>

namespace vellumo {

void BlockGutterController::show(const std::string& blockUid) {
  hide_.reset();
  set(blockUid);
}

void BlockGutterController::scheduleHide(const std::string& blockUid) {
  if (hovered_ != blockUid) return;
  startHide(true, blockUid);
}

void BlockGutterController::enterGutter() {
  inGutter_ = true;
  hide_.reset();
}

void BlockGutterController::leaveGutter() {
  inGutter_ = false;
  startHide(false, {});
}

void BlockGutterController::startHide(bool checkUid, std::string blockUid) {
  hide_ = timers_.start(kHideDelay, [this, checkUid, blockUid = std::move(blockUid)] {
    // Tested when the timer fires, because the pointer may have reached the buttons or another
    // block since the start.
    if (inGutter_ || (checkUid && hovered_ != blockUid)) return;
    set(std::nullopt);
  });
}

void BlockGutterController::set(std::optional<std::string> blockUid) {
  if (blockUid == hovered_) return;
  hovered_ = std::move(blockUid);
  if (changed_) changed_();
}

std::optional<std::string> BlockGutterRules::blockAt(const std::vector<GutterBlock>& blocks, double y) {
  for (const GutterBlock& block : blocks) {
    if (y >= block.top && y < block.bottom) return block.uid;
  }
  return std::nullopt;
}

std::optional<GutterDropTarget> BlockGutterRules::dropTarget(const std::vector<GutterBlock>& blocks, double y) {
  if (blocks.empty()) return std::nullopt;
  for (const GutterBlock& block : blocks) {
    // With blocks at 0 to 20 and 20 to 60, y = 9 lands before the first, y = 10 already before the
    // second, and y = 40 after both.
    if (block.top + (block.bottom - block.top) / 2 > y) return GutterDropTarget{block.uid, block.top};
  }
  return GutterDropTarget{std::nullopt, blocks.back().bottom};
}

std::optional<int> BlockGutterRules::moveIndex(const std::vector<std::string>& order, const std::string& dragged,
                                               const GutterDropTarget& target) {
  const auto at = std::find(order.begin(), order.end(), dragged);
  if (at == order.end()) return std::nullopt;
  const int from = static_cast<int>(at - order.begin());
  int to = static_cast<int>(order.size());
  if (target.beforeUid) {
    const auto before = std::find(order.begin(), order.end(), *target.beforeUid);
    if (before == order.end()) return std::nullopt;
    to = static_cast<int>(before - order.begin());
  }
  // Taking the dragged block out shifts the later ones up by one: in A B C D, A dropped before D
  // gets 3, then 2. B dropped before C ends at its own index 1, so nothing moves.
  if (from < to) --to;
  if (to == from) return std::nullopt;
  return to;
}

double BlockGutterRules::autoScrollSpeed(double top, double bottom, double y) {
  if (y < top + kAutoScrollEdge) {
    // At 24 below the top the factor is 24 / 48, giving -9; the clamp holds the speed at 18 once
    // the pointer is outside the view.
    return -kAutoScrollMaxSpeed * std::clamp((top + kAutoScrollEdge - y) / kAutoScrollEdge, 0.0, 1.0);
  }
  if (y > bottom - kAutoScrollEdge) {
    return kAutoScrollMaxSpeed * std::clamp((y - (bottom - kAutoScrollEdge)) / kAutoScrollEdge, 0.0, 1.0);
  }
  return 0;
}

}  // namespace vellumo
