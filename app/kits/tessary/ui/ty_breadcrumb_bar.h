// TyBreadcrumbBar: a path of steps in one row. Every step but the last can
// be clicked; a path of more than four steps shows the first, an overflow
// button ("…") with the middle steps as a context menu, and the last two.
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

// What the row shows: step indices in order, with -1 for the overflow
// button; `hidden` lists the steps behind it.
struct TyBreadcrumbLayout {
  std::vector<int> shown;
  std::vector<int> hidden;
  static TyBreadcrumbLayout of(int stepCount, int maxVisible = 4);
};

class TyBreadcrumbBar final : public QWidget {
 public:
  explicit TyBreadcrumbBar(QWidget* parent = nullptr);
  void setSteps(std::vector<TyBreadcrumb> steps);
  // The overflow button, or null when the path shows every step.
  TyInteractive* overflowButton() const { return overflow_; }
  // The clickable view of step `index`, or null for plain ones.
  TyInteractive* stepButton(int index) const;

 private:
  std::vector<TyBreadcrumb> steps_;
  std::vector<QWidget*> items_;
  std::vector<std::pair<int, TyInteractive*>> buttons_;
  TyInteractive* overflow_ = nullptr;
};

}  // namespace vellumo::kits
