/*
 * Compares each build's labels and selected indices with those of the build before to derive the
 * sweep and an optional scroll. The state is replaced at the end of every call, so builds must be
 * fed in order.
 */
#include "kits/fenwyk/fw_categories_selection.h"

#include <algorithm>

namespace vellumo::kits {

std::optional<FwCategoriesScroll> FwCategoriesSelection::build(const QStringList& labels,
                                                               const std::vector<int>& selected) {
  std::optional<FwCategoriesScroll> scroll;
  if (built_ && labels == labels_) {
    // Both index lists must be sorted ascending for set_difference. From {1} to {3}, left is {1}
    // and entered is {3}: sweep right, scroll to 3. From {1} to {1, 3}, left is empty and nothing
    // is asked.
    std::vector<int> left, entered;
    std::set_difference(selected_.begin(), selected_.end(), selected.begin(), selected.end(), std::back_inserter(left));
    std::set_difference(selected.begin(), selected.end(), selected_.begin(), selected_.end(),
                        std::back_inserter(entered));
    if (left.size() == 1 && entered.size() == 1) {
      sweep_ = left.front() < entered.front() ? FwTagSweep::toRight : FwTagSweep::toLeft;
      scroll = FwCategoriesScroll{entered.front(), true};
    }
  } else {
    labels_ = labels;
    built_ = true;
    if (selected.size() == 1) scroll = FwCategoriesScroll{selected.front(), false};
  }
  selected_ = selected;
  return scroll;
}

}  // namespace vellumo::kits
