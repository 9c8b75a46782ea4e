// FwCategoriesRow: a horizontally scrolling strip of selectable chips whose
// highlight sweeps from the old selection toward the new one; FwTag: a
// static label in the colours of an unselected chip.
#pragma once
#include <QtWidgets/QScrollArea>
#include <functional>
#include <vector>

#include "kits/fenwyk/fw_categories_selection.h"
#include "kits/fenwyk/ui/fw_animator.h"

class QHBoxLayout;

namespace vellumo::kits {

class FwCategoryChip final : public QWidget {
 public:
  FwCategoryChip(const QString& label, bool selected, FwTagSweep sweep, std::function<void()> onTap,
                 QWidget* parent = nullptr);
  // Rebuilt with new parameters: a change of selection starts the sweep.
  void rebuild(const QString& label, bool selected, FwTagSweep sweep, std::function<void()> onTap);
  bool isSelected() const { return selected_; }
  bool sweepFromLeft() const { return sweepFromLeft_; }
  // The controller value, 1 fully highlighted.
  double highlight() const { return value_; }
  bool isSweeping() const { return animator_.isRunning(); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void runTo(double target);
  QString label_;
  bool selected_;
  std::function<void()> onTap_;
  bool sweepFromLeft_;
  double value_;
  double from_ = 0, to_ = 0;
  FwAnimator animator_;
};

class FwCategoriesRow final : public QScrollArea {
 public:
  FwCategoriesRow(QWidget* parent = nullptr);
  void build(const QStringList& labels, std::function<bool(int)> isSelected, std::function<void(int)> onSelected,
             double horizontalPadding = 24, FwCategoriesRowLayout layout = FwCategoriesRowLayout::scroll,
             FwCategoriesRowSize size = FwCategoriesRowSize::small);
  FwCategoryChip* chip(int index) const;
  FwTagSweep sweep() const { return selection_.sweep(); }

 private:
  void scrollToChip(int index, bool animated);
  QWidget* strip_;
  QHBoxLayout* row_;
  std::vector<FwCategoryChip*> chips_;
  FwCategoriesSelection selection_;
  FwAnimator scroll_;
  int scrollFrom_ = 0, scrollTo_ = 0;
};

class FwTag final : public QWidget {
 public:
  explicit FwTag(const QString& label, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString label_;
};

}  // namespace vellumo::kits
