// TyBreadcrumbBar: a path of steps in one row. Every step but the last can
// be clicked; a path of more than four steps shows the first, an overflow
// button ("…") with the middle steps as a context menu, and the last two.
//
// Steps take their natural width. Only when the row is narrower than the
// whole path do the labels shrink and end with an ellipsis, the longest
// first (no step is cut while a shorter one keeps more room); separators
// and the overflow button keep their size.
#pragma once
#include <QtWidgets/QWidget>
#include <functional>
#include <vector>

namespace vellumo::kits {

class TyInteractive;

struct TyBreadcrumb {
  QString label;
  std::function<void()> onTap;  // none: plain text
};

// One item of the row as the width rule sees it: its natural width, the
// least it may take, and whether it may shrink at all.
struct TyBreadcrumbItemWidth {
  double natural = 0;
  double minimum = 0;
  bool shrinks = true;
};

// What the row shows: step indices in order, with -1 for the overflow
// button; `hidden` lists the steps behind it.
struct TyBreadcrumbLayout {
  std::vector<int> shown;
  std::vector<int> hidden;
  static TyBreadcrumbLayout of(int stepCount, int maxVisible = 4);
  // The width of each item in a row `available` wide: every item at its
  // natural width when they all fit; else the fixed items keep theirs and
  // the shrinking ones share the rest under one common cap (a label
  // narrower than the cap keeps its width), never below their minimum.
  static std::vector<double> widths(const std::vector<TyBreadcrumbItemWidth>& items, double available);
};

class TyBreadcrumbBar final : public QWidget {
  Q_OBJECT

 public:
  explicit TyBreadcrumbBar(QWidget* parent = nullptr);
  void setSteps(std::vector<TyBreadcrumb> steps);
  // The overflow button, or null when the path shows every step.
  TyInteractive* overflowButton() const { return overflow_; }
  // The clickable view of step `index`, or null for plain ones.
  TyInteractive* stepButton(int index) const;
  // The row's views in order (steps, separators, the overflow button).
  const std::vector<QWidget*>& items() const { return items_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<TyBreadcrumbItemWidth> itemWidths() const;
  void place();

  std::vector<TyBreadcrumb> steps_;
  std::vector<QWidget*> items_;
  std::vector<std::pair<int, TyInteractive*>> buttons_;
  TyInteractive* overflow_ = nullptr;
};

}  // namespace vellumo::kits
