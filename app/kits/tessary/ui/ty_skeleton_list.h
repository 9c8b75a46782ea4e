// TySkeletonList: rows of grey placeholder blocks shown while a list loads.
//
//   auto* loading = new TySkeletonList(8);
//
// Each row is 28 high with 8 of padding left and right: a 16 x 16 block, 8,
// and a 10-high line whose width is its area's times the row's factor
// (0.72, 0.5, 0.86, 0.6, 0.4, 0.78, repeating). The rows form a column only
// as high as they are, centred vertically, inside an FwSkeleton labelled
// "Loading" that runs on the desktop kit's clock.
#pragma once
#include <QtWidgets/QWidget>
#include <vector>

namespace vellumo::kits {

class FwSkeleton;
class FwSkeletonBlock;

class TySkeletonList final : public QWidget {
 public:
  explicit TySkeletonList(int rowCount, QWidget* parent = nullptr);
  int rowCount() const { return rowCount_; }
  FwSkeleton* skeleton() const { return skeleton_; }
  // Row i's square and line.
  FwSkeletonBlock* square(int row) const { return blocks_[std::size_t(row) * 2]; }
  FwSkeletonBlock* line(int row) const { return blocks_[std::size_t(row) * 2 + 1]; }
  QSize sizeHint() const override;

 protected:
  void showEvent(QShowEvent*) override;

 private:
  class Column;
  int rowCount_;
  FwSkeleton* skeleton_;
  std::vector<FwSkeletonBlock*> blocks_;
};

}  // namespace vellumo::kits
