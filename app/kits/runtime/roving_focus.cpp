/*
 * Moves an optional index over a vector of enabled flags. Every path that sets the index checks
 * the flag first, so a set index names an enabled item, and it is empty only when no item is
 * enabled.
 */
#include "kits/runtime/roving_focus.h"

namespace vellumo::kits {

void RovingFocus::setItems(std::vector<bool> enabled) {
  enabled_ = std::move(enabled);
  if (current_ && *current_ < int(enabled_.size()) && enabled_[*current_]) return;
  current_ = firstFrom(0, 1);
}

void RovingFocus::setCurrent(int index) {
  if (index >= 0 && index < int(enabled_.size()) && enabled_[index]) current_ = index;
}

std::optional<int> RovingFocus::firstFrom(int start, int step) const {
  const int n = int(enabled_.size());
  for (int i = start; i >= 0 && i < n; i += step)
    if (enabled_[i]) return i;
  return std::nullopt;
}

std::optional<int> RovingFocus::move(int step) {
  if (!current_) return current_ = firstFrom(0, 1);
  const int n = int(enabled_.size());
  // At most n steps, so a wrapping search ends back at the current item. With n = 3, current 0 and
  // step -1, candidate -1 becomes ((-1 % 3) + 3) % 3 = 2.
  for (int i = 1; i <= n; ++i) {
    int candidate = *current_ + step * i;
    if (wrap_) candidate = ((candidate % n) + n) % n;
    if (candidate < 0 || candidate >= n) break;
    if (enabled_[candidate]) return current_ = candidate;
  }
  return current_;
}

std::optional<int> RovingFocus::first() {
  if (auto f = firstFrom(0, 1)) current_ = f;
  return current_;
}

std::optional<int> RovingFocus::last() {
  if (auto l = firstFrom(int(enabled_.size()) - 1, -1)) current_ = l;
  return current_;
}

}  // namespace vellumo::kits
