/*
 * Holds the widths of panes set side by side, and the state of two gestures: dragging a divider
 * and dragging a pane to a new place. layout() fills sizes_, which hit testing, the marker and
 * startResize() all read, so it must run first. A divider drag works on live_ and ends as local
 * fractions, which replace the owner's weights until the panes or weights change. A pane drag only
 * records a gap; endPaneDrag() reports the move and leaves the reordering to the caller.
 */
#include "kits/tessary/workspace/ty_split_pane_model.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vellumo::kits {
namespace {

// Slack for rounding, so a share a hair under the minimum is not taken as too narrow.
constexpr double kEpsilon = 0.000001;

}  // namespace

std::vector<double> TySplitPaneModel::fractions(const std::optional<std::vector<double>>& weights, int count) {
  if (count < 1) return {};
  // One missing, zero, negative or non-finite weight discards the whole set in favour of equal
  // shares. Usable weights of 1 and 3 become 0.25 and 0.75.
  const bool usable = weights && int(weights->size()) == count &&
                      std::all_of(weights->begin(), weights->end(), [](double w) { return std::isfinite(w) && w > 0; });
  if (!usable) return std::vector<double>(std::size_t(count), 1.0 / count);
  const double sum = std::accumulate(weights->begin(), weights->end(), 0.0);
  std::vector<double> out;
  out.reserve(weights->size());
  for (double w : *weights) out.push_back(w / sum);
  return out;
}

std::vector<double> TySplitPaneModel::widths(double width, const std::vector<double>& fractions, double minPane) {
  const int n = int(fractions.size());
  if (n < 1) return {};
  if (n == 1) return {std::max(width, 0.0)};
  const double room = width - (n - 1) * kDivider;
  // Without room for every minimum, each pane gets the minimum and the total may exceed the width.
  if (!(room > n * minPane)) return std::vector<double>(std::size_t(n), minPane);
  std::vector<double> out(static_cast<std::size_t>(n), 0.0);
  std::vector<bool> fixed(static_cast<std::size_t>(n), false);
  for (int i = 0; i < n; ++i) out[std::size_t(i)] = fractions[std::size_t(i)] * room;
  // Pinning one pane at the minimum can push another below it, so this repeats. With room 1000,
  // minimum 200 and fractions 0.1, 0.22 and 0.68, the first pass pins the 100 and leaves the
  // second pane about 196; the next pins that too, giving 200, 200 and 600.
  for (int pass = 0; pass < n; ++pass) {
    bool fixedAny = false;
    for (int i = 0; i < n; ++i) {
      if (!fixed[std::size_t(i)] && out[std::size_t(i)] < minPane - kEpsilon) {
        fixed[std::size_t(i)] = true;
        fixedAny = true;
      }
    }
    if (!fixedAny) break;
    const int fixedCount = int(std::count(fixed.begin(), fixed.end(), true));
    double freeShare = 0;
    for (int i = 0; i < n; ++i) {
      if (!fixed[std::size_t(i)]) freeShare += fractions[std::size_t(i)];
    }
    const double freeRoom = room - fixedCount * minPane;
    for (int i = 0; i < n; ++i) {
      out[std::size_t(i)] = fixed[std::size_t(i)] ? minPane : fractions[std::size_t(i)] / freeShare * freeRoom;
    }
  }
  return out;
}

bool TySplitPaneModel::setPanes(const std::vector<QString>& ids, const std::optional<std::vector<double>>& weights,
                                bool weightsChanged) {
  const bool idsChanged = ids != ids_;
  if (idsChanged || weightsChanged) localFractions_.reset();
  if (ids.size() != ids_.size()) live_.reset();  // a divider drag in progress ends unreported
  ids_ = ids;
  weights_ = weights;
  return idsChanged;
}

const std::vector<double>& TySplitPaneModel::layout(double width) {
  // While a divider is dragged its widths win, and the given width is ignored.
  if (live_) {
    sizes_ = *live_;
  } else {
    sizes_ = widths(width, fractions(localFractions_ ? localFractions_ : weights_, count()), minPane_);
  }
  return sizes_;
}

double TySplitPaneModel::start(int index) const {
  double x = 0;
  for (int k = 0; k < index && k < int(sizes_.size()); ++k) x += sizes_[std::size_t(k)] + kDivider;
  return x;
}

double TySplitPaneModel::totalWidth() const {
  if (sizes_.empty()) return 0;
  return std::accumulate(sizes_.begin(), sizes_.end(), 0.0) + double(sizes_.size() - 1) * kDivider;
}

void TySplitPaneModel::startResize(int divider) {
  if (divider < 0 || divider >= int(sizes_.size())) return;
  live_ = sizes_;
  resizeIndex_ = divider;
  resizeStartWidth_ = sizes_[std::size_t(divider)];
  resizeDelta_ = 0;
}

bool TySplitPaneModel::updateResize(double dx) {
  // The last pane has no right neighbour to trade width with.
  if (!live_ || resizeIndex_ + 1 >= int(live_->size())) return false;
  resizeDelta_ += dx;
  auto& live = *live_;
  const std::size_t i = std::size_t(resizeIndex_);
  const double pair = live[i] + live[i + 1];
  // Also keeps the bounds of the clamp below in order.
  if (pair < 2 * minPane_) return false;
  // Measured from the starting width and the whole movement, so overshoot must be undone first.
  // With a start of 300 and a minimum of 200, moving by -150 gives 200, and 30 back still gives
  // 200. The pair's sum stays the same, so other panes do not move.
  const double left = std::clamp(resizeStartWidth_ + resizeDelta_, minPane_, pair - minPane_);
  live[i] = left;
  live[i + 1] = pair - left;
  sizes_ = live;
  return true;
}

std::optional<std::vector<double>> TySplitPaneModel::endResize() {
  if (!live_) return std::nullopt;
  const std::vector<double> ended = *std::exchange(live_, std::nullopt);
  // Stored as shares rather than widths, so the result scales when the available width changes.
  localFractions_ = fractions(ended, int(ended.size()));
  return localFractions_;
}

void TySplitPaneModel::startPaneDrag(int index) {
  if (!canReorder() || index < 0 || index >= count()) return;
  dragged_ = index;
  drop_.reset();
}

int TySplitPaneModel::dropIndexAt(double x) const {
  for (int j = 0; j < int(sizes_.size()); ++j) {
    // The middle of each pane separates the gap before it from the gap after it; past the last
    // middle, the result is the pane count.
    if (x < start(j) + sizes_[std::size_t(j)] / 2) return j;
  }
  return int(sizes_.size());
}

bool TySplitPaneModel::updatePaneDrag(double x) {
  if (!dragged_) return false;
  const int index = dropIndexAt(x);
  if (drop_ == index) return false;
  drop_ = index;
  return true;
}

std::optional<int> TySplitPaneModel::validDropIndex() const {
  // The gaps on either side of the dragged pane would leave it where it is, so neither counts as a
  // drop.
  if (!dragged_ || !drop_ || *drop_ == *dragged_ || *drop_ == *dragged_ + 1) return std::nullopt;
  return drop_;
}

std::optional<double> TySplitPaneModel::markerLeft() const {
  const auto drop = validDropIndex();
  if (!drop) return std::nullopt;
  const double total = totalWidth();
  double left = 0;
  if (*drop == 0) {
    left = 0;
  } else if (*drop == int(sizes_.size())) {
    left = total - kMarkerWidth;
  } else {
    // Centres the marker half a unit before the pane's left edge: for a pane starting at 401, on
    // 400.5.
    left = start(*drop) - 0.5 - kMarkerWidth / 2;
  }
  return std::clamp(left, 0.0, std::max(total - kMarkerWidth, 0.0));
}

std::optional<std::pair<int, int>> TySplitPaneModel::endPaneDrag() {
  if (!dragged_) return std::nullopt;
  // Must be read before the resets below, as it depends on both values.
  const auto valid = validDropIndex();
  const int from = *dragged_;
  dragged_.reset();
  drop_.reset();
  if (!valid) return std::nullopt;
  // Taking the pane out shifts later gaps down by one: from 0 to gap 2 ends at index 1, while from
  // 2 to gap 0 ends at 0.
  return std::pair{from, from < *valid ? *valid - 1 : *valid};
}

bool TySplitPaneModel::cancelPaneDrag() {
  if (!dragged_) return false;
  dragged_.reset();
  drop_.reset();
  return true;
}

}  // namespace vellumo::kits
