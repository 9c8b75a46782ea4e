// TyRowOffsets: where each data row of the table starts, from a prefix sum.
//
// The owner gives a height per row; the tops are summed once, on the first
// question after the rows were set, and then answered in constant time
// (rowAt by binary search), so scrolling and revealing never walk all rows.
// Setting the rows again (every rebuild of the table) forgets the sums.
#pragma once
#include <functional>
#include <vector>

namespace vellumo::kits {

class TyRowOffsets {
 public:
  using HeightOf = std::function<double(int row)>;

  void reset(int rowCount, HeightOf heightOf);

  int rowCount() const { return rowCount_; }
  // Sum of the heights of the rows before `row` (0..rowCount).
  double top(int row) const;
  // The owner's height of `row`.
  double height(int row) const { return heightOf_ ? heightOf_(row) : 0; }
  // Sum of all heights.
  double total() const { return top(rowCount_); }
  // The row whose span [top, top + height) holds `y`; the first row above
  // the rows and the last below them; -1 without rows.
  int rowAt(double y) const;

 private:
  void ensure() const;

  int rowCount_ = 0;
  HeightOf heightOf_;
  mutable std::vector<double> tops_;  // rowCount_ + 1 entries once summed
  mutable bool summed_ = false;
};

}  // namespace vellumo::kits
