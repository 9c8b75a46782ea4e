// EditorViewport: where a QTextEdit showing a page document is scrolled to.
//
// The first visible block is the one under a probe point 30 px from the left
// and 1 px below the top of the visible area. A reveal scrolls a block's top
// to `alignment` of the visible height (0.25 a quarter down, 0.05 near the
// top), unless the block is fully visible already and the reveal is not forced.
#pragma once

#include <optional>
#include <string>

#include <QTextBlock>
#include <QTextEdit>

namespace vellumo {

class EditorController;

struct EditorViewport {
  static constexpr int kProbeX = 30;
  static constexpr int kProbeY = 1;

  static std::optional<std::string> firstVisibleBlockUid(const QTextEdit& edit);
  static bool isFullyVisible(const QTextEdit& edit, const QTextBlock& block);
  // Flashes (when asked) and scrolls to the block; false when the page has
  // no such block.
  static bool revealBlock(QTextEdit& edit, EditorController& controller, const std::string& blockUid,
                          bool flash = false, bool force = false, double alignment = 0.25,
                          std::optional<std::pair<int, int>> range = std::nullopt);
};

}  // namespace vellumo
