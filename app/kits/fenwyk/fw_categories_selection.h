// FwCategoriesSelection: which way the categories row's highlights sweep and
// when it scrolls a chip into the middle.
//
// Fed the labels and selected indices of every build. A move of the single
// selection from one chip to another sets the sweep direction (toward the
// newly selected chip) and asks for an animated scroll to it; the first
// build, or one with new labels, asks for a jump to a lone selected chip;
// any other change keeps the direction and asks for nothing.
#pragma once
#include <QtCore/QStringList>
#include <optional>
#include <vector>

namespace vellumo::kits {

enum class FwTagSweep { toRight, toLeft };
enum class FwCategoriesRowLayout { scroll };
enum class FwCategoriesRowSize { small };
QString textForm(FwTagSweep sweep);

struct FwCategoriesScroll {
  int index = 0;
  bool animated = false;
};

class FwCategoriesSelection {
 public:
  // The scroll to schedule after this build, if any.
  std::optional<FwCategoriesScroll> build(const QStringList& labels, const std::vector<int>& selected);
  FwTagSweep sweep() const { return sweep_; }

 private:
  bool built_ = false;
  QStringList labels_;
  std::vector<int> selected_;
  FwTagSweep sweep_ = FwTagSweep::toRight;
};

// The side a chip's highlight band is anchored to: a chip being selected
// fills from the side the move comes from, a chip being left empties toward
// the side the move goes to.
inline bool fwSweepFromLeft(bool selected, FwTagSweep sweep) {
  return selected ? sweep == FwTagSweep::toRight : sweep == FwTagSweep::toLeft;
}

}  // namespace vellumo::kits
