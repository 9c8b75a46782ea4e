// TySplitPaneModel: the state and arithmetic of a row of panes — widths from
// weights with a minimum per pane, resizing two neighbours by their divider,
// and reordering by dragging a pane. No widget: TySplitPane (ui/) draws the
// row and feeds this its layouts and drags.
#pragma once
#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QString>

namespace vellumo::kits {

class TySplitPaneModel {
 public:
  static constexpr double kDivider = 1;       // the drawn line between panes
  static constexpr double kHitZone = 8;       // the divider's grab width
  static constexpr double kMarkerWidth = 3;   // the drop marker
  static constexpr double kAutoScrollEdge = 32;
  static constexpr double kAutoScrollStep = 16;

  // Fractions summing to 1 from a list of weights; equal shares when the list
  // is absent, of another length, or holds a value that is not finite and
  // above 0.
  static std::vector<double> fractions(const std::optional<std::vector<double>>& weights, int count);
  // Pane widths for available width `width` (dividers excluded), no pane
  // below `minPane`; when they cannot all get it, every pane gets exactly it.
  static std::vector<double> widths(double width, const std::vector<double>& fractions, double minPane);

  // --- Owner's parameters -------------------------------------------------
  // Pane ids and weights of an update; answers whether the pane id sequence
  // changed (a reveal is then due).
  bool setPanes(const std::vector<QString>& ids, const std::optional<std::vector<double>>& weights,
                bool weightsChanged);
  void setMinPaneWidth(double minPane) { minPane_ = minPane; }
  double minPaneWidth() const { return minPane_; }
  int count() const { return int(ids_.size()); }
  const std::vector<QString>& ids() const { return ids_; }

  // --- Layout -------------------------------------------------------------
  // Lays the panes out for `width` and keeps the widths as sizes. During a
  // divider drag the live sizes are used as they are.
  const std::vector<double>& layout(double width);
  const std::vector<double>& sizes() const { return sizes_; }
  double start(int index) const;
  double totalWidth() const;
  // Left edge of the hit zone of the divider after pane `index`.
  double dividerHitLeft(int index) const { return start(index + 1) - 0.5 - kHitZone / 2; }
  // The row scrolls when it is wider than the available width.
  static bool scrolls(double total, double width) { return total > width + 0.5; }

  // --- Divider drag -------------------------------------------------------
  void startResize(int divider);
  // Answers whether the sizes changed.
  bool updateResize(double dx);
  // Ends the drag: the fractions to report (also kept as local fractions).
  std::optional<std::vector<double>> endResize();
  bool isResizing() const { return live_.has_value(); }

  // --- Pane drag ----------------------------------------------------------
  bool canReorder() const { return count() >= 2; }
  void startPaneDrag(int index);
  // The pointer at `x` in row coordinates; answers whether the drop index changed.
  bool updatePaneDrag(double x);
  // The (from, to) to report, if any; ends the drag.
  std::optional<std::pair<int, int>> endPaneDrag();
  // Escape: the drag ends without a report. Answers whether one was running.
  bool cancelPaneDrag();
  std::optional<int> draggedIndex() const { return dragged_; }
  std::optional<int> dropIndex() const { return drop_; }
  // The drop index, when dropping there would change the order.
  std::optional<int> validDropIndex() const;
  // Left edge of the drop marker for the valid drop index.
  std::optional<double> markerLeft() const;
  // The first pane whose midpoint lies right of `x`; the count when none.
  int dropIndexAt(double x) const;

 private:
  std::vector<QString> ids_;
  std::optional<std::vector<double>> weights_;
  std::optional<std::vector<double>> localFractions_;
  double minPane_ = 320;
  std::vector<double> sizes_;
  std::optional<std::vector<double>> live_;
  int resizeIndex_ = 0;
  double resizeStartWidth_ = 0;
  double resizeDelta_ = 0;
  std::optional<int> dragged_;
  std::optional<int> drop_;
};

}  // namespace vellumo::kits
