/*
 * Turns per-row heights into running tops. reset only marks the sums stale, and the first top or
 * rowAt call that needs them runs ensure to rebuild the whole list.
 */
#include "kits/tessary/table/ty_row_offsets.h"

#include <algorithm>

namespace vellumo::kits {

void TyRowOffsets::reset(int rowCount, HeightOf heightOf) {
  rowCount_ = std::max(0, rowCount);
  heightOf_ = std::move(heightOf);
  summed_ = false;
}

void TyRowOffsets::ensure() const {
  if (summed_) return;
  tops_.resize(std::size_t(rowCount_) + 1);
  double sum = 0;
  tops_[0] = 0;
  for (int r = 0; r < rowCount_; ++r) {
    sum += heightOf_ ? heightOf_(r) : 0;
    tops_[std::size_t(r) + 1] = sum;
  }
  summed_ = true;
}

double TyRowOffsets::top(int row) const {
  if (row <= 0 || rowCount_ == 0) return 0;
  ensure();
  return tops_[std::size_t(std::min(row, rowCount_))];
}

int TyRowOffsets::rowAt(double y) const {
  if (rowCount_ == 0) return -1;
  ensure();
  // The first top greater than y belongs to the row after the one holding y.
  const auto after = std::upper_bound(tops_.begin() + 1, tops_.end(), y);
  // With heights 10, 20 and 30 the tops are 0, 10, 30, 60; y = 10 finds 30 at index 2, so row 1.
  const int row = int(after - tops_.begin()) - 1;
  return std::clamp(row, 0, rowCount_ - 1);
}

}  // namespace vellumo::kits
