// RovingFocus: one Tab stop for a group of items, arrows move inside it.
//
// Lists of kit items (tabs, swatches, menu rows) are a single stop in Tab
// traversal; the arrow keys move the current item. This holds the index rule
// only: it skips disabled items and stops at the ends (no wrap) unless told to
// wrap. The widget glue in ui/focus_helpers.h applies it to real widgets.
#pragma once
#include <optional>
#include <vector>

namespace vellumo::kits {

class RovingFocus {
 public:
  explicit RovingFocus(bool wrap = false) : wrap_(wrap) {}

  // Replaces the items' enabled flags; a current index that is gone or
  // disabled moves to the first enabled item.
  void setItems(std::vector<bool> enabled);
  std::optional<int> current() const { return current_; }
  void setCurrent(int index);
  // Moves by +1 or -1 to the next enabled item; returns the new index.
  std::optional<int> move(int step);
  std::optional<int> first();
  std::optional<int> last();

 private:
  std::optional<int> firstFrom(int start, int step) const;
  bool wrap_;
  std::vector<bool> enabled_;
  std::optional<int> current_;
};

}  // namespace vellumo::kits
