/*
 * Shows a path as a row of steps with chevrons between them, folding the middle of a long path
 * into one menu button. setSteps() replaces all the widgets according to the plan from
 * TyBreadcrumbLayout::of. Each widget's minimum and maximum width then tell place() how far it may
 * shrink, and place() shares out the bar's width by TyBreadcrumbLayout::widths. A resize therefore
 * only moves widgets, while new steps or another text scale make new ones.
 */
#include "kits/tessary/ui/ty_breadcrumb_bar.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

#include "kits/fenwyk/fw_media_info.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_borders.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_interactive.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {
namespace {

constexpr int kStepHeight = 28, kPad = 4;
// The least a label shrinks to: its padding and room for the ellipsis.
constexpr int kLeastStep = 2 * kPad + 16;

// A step that cannot be pressed: the last one, in strong text, or an earlier one without a
// handler, in the secondary colour.
class StepLabel final : public QWidget {
 public:
  StepLabel(QString text, bool last, QWidget* parent) : QWidget(parent), text_(std::move(text)), last_(last) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleLabel(this, text_);
    const int natural = int(std::ceil(TyPaint::textWidth(text_, style()))) + 2 * kPad;
    // The minimum and maximum width are the label's shrinking range. A natural width of 90 gives
    // 24 to 90; one of 20 gives 20 to 20, so a label that short does not shrink.
    setMinimumSize(std::min(natural, kLeastStep), kStepHeight);
    setMaximumSize(natural, kStepHeight);
  }
  QSize sizeHint() const override { return maximumSize(); }
  QSize minimumSizeHint() const override { return minimumSize(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    TyPaint::text(p, QRectF(rect()).adjusted(kPad, 0, -kPad, 0), text_, style());
  }

 private:
  FwTextStyle style() const {
    return last_ ? TyText::bodyStrong(this) : TyText::body(this).withColor(FwTheme::of(this).textSecondary);
  }
  QString text_;
  bool last_;
};

class Separator final : public QWidget {
 public:
  explicit Separator(QWidget* parent) : QWidget(parent) { setFixedSize(16, kStepHeight); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    TyPaint::icon(p, this, FwIcons::chevronRight, QRectF(0, (kStepHeight - 16) / 2.0, 16, 16), FwTheme::of(this).textSecondary);
  }
};

// Makes a pressable step with the same width range as StepLabel, so both kinds shrink by one rule.
// The painter reads the theme and text style at each paint, but the width is measured once, here.
TyInteractive* stepButton(const QString& text, QWidget* parent, std::function<void()> onPressed) {
  auto* b = new TyInteractive(parent);
  b->setSemanticLabel(text);
  b->setOnPressed(std::move(onPressed));
  b->setPainter([b, text](QPainter& p, const QRectF& box, const TyInteractionStates& s) {
    const FwTheme t = FwTheme::of(b);
    if (s.hovered) TyPaint::roundedFill(p, box, 4, TyColors::hoverOverlay(t));
    TyPaint::text(p, box.adjusted(kPad, 0, -kPad, 0), text, TyText::body(b).withColor(t.textSecondary), Qt::AlignCenter);
    if (s.focused) TyBorders::focus(b, TyCornerRadii::all(4)).paint(p, box);
  });
  const int w = int(std::ceil(TyPaint::textWidth(text, TyText::body(parent)))) + 2 * kPad;
  b->setMinimumSize(std::min(w, kLeastStep), kStepHeight);
  b->setMaximumSize(w, kStepHeight);
  b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  b->resize(w, kStepHeight);
  return b;
}

}  // namespace

// Plans which steps to show, with -1 standing for the overflow button. Six steps with a maxVisible
// of 4 show 0, -1, 4, 5 and hide 1, 2, 3. It relies on a maxVisible of at least 3, so that a
// folded path has a step to hide.
TyBreadcrumbLayout TyBreadcrumbLayout::of(int n, int maxVisible) {
  TyBreadcrumbLayout l;
  if (n <= maxVisible) {
    for (int i = 0; i < n; ++i) l.shown.push_back(i);
    return l;
  }
  l.shown = {0, -1, n - 2, n - 1};
  for (int i = 1; i <= n - 3; ++i) l.hidden.push_back(i);
  return l;
}

// Fits the items into the available width by capping the long labels. Say the labels want 40, 100
// and 200, the separators take 32 and 232 is available: the room is 200 and the first share 66.7,
// so 40 stays whole. The other 160 gives shares of 80, which 100 exceeds, so the cap is 80 and the
// widths are 40, 80 and 80.
std::vector<double> TyBreadcrumbLayout::widths(const std::vector<TyBreadcrumbItemWidth>& items, double available) {
  std::vector<double> out;
  double total = 0, fixed = 0;
  std::vector<double> shrinking;
  for (const TyBreadcrumbItemWidth& item : items) {
    out.push_back(item.natural);
    total += item.natural;
    if (item.shrinks) {
      shrinking.push_back(item.natural);
    } else {
      fixed += item.natural;
    }
  }
  // When everything fits, or nothing can shrink, the natural widths stand, even if they run past
  // the available width.
  if (total <= available || shrinking.empty()) return out;
  // The common cap: the narrowest labels keep their width while the room
  // left, shared equally, is more than they need.
  std::sort(shrinking.begin(), shrinking.end());
  // Items that cannot shrink are paid for first; if they alone overrun the width, the labels fall
  // to their minimum.
  double room = std::max(0.0, available - fixed);
  double cap = 0;
  for (std::size_t i = 0; i < shrinking.size(); ++i) {
    const double share = room / double(shrinking.size() - i);
    if (shrinking[i] > share) {
      cap = share;
      break;
    }
    room -= shrinking[i];
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The minimum wins over the cap, so in a very narrow bar the sum can exceed the available
    // width.
    if (items[i].shrinks) out[i] = std::max(items[i].minimum, std::min(items[i].natural, cap));
  }
  return out;
}

TyBreadcrumbBar::TyBreadcrumbBar(QWidget* parent) : QWidget(parent) {
  setAccessibleRole(this, QAccessible::Grouping);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The steps are measured for the text size when they are made.
  FwMediaInfo::watchTextScale(this, this, [this](double) { setSteps(steps_); });
}

// Reads each item's range back from its widget. Separators and the overflow button have a fixed
// width, so their minimum equals their maximum and they count as not shrinking.
std::vector<TyBreadcrumbItemWidth> TyBreadcrumbBar::itemWidths() const {
  std::vector<TyBreadcrumbItemWidth> out;
  for (const QWidget* item : items_) {
    out.push_back({.natural = double(item->maximumWidth()),
                   .minimum = double(item->minimumWidth()),
                   .shrinks = item->minimumWidth() < item->maximumWidth()});
  }
  return out;
}

QSize TyBreadcrumbBar::sizeHint() const {
  int width = 0;
  for (const QWidget* item : items_) width += item->maximumWidth();
  return {width, kStepHeight};
}

QSize TyBreadcrumbBar::minimumSizeHint() const {
  int width = 0;
  for (const QWidget* item : items_) width += item->minimumWidth();
  return {width, kStepHeight};
}

void TyBreadcrumbBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

// Left to right at the widths of the rule, centred vertically; whole
// pixels, rounded down, so the row never runs past the bar.
void TyBreadcrumbBar::place() {
  const std::vector<double> widths = TyBreadcrumbLayout::widths(itemWidths(), width());
  const int top = (height() - kStepHeight) / 2;
  int x = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Each width is floored by itself: three labels at 66.7 become 66 each, which leaves about 2
    // pixels free at the right end.
    const int w = int(std::floor(widths[i]));
    items_[i]->setGeometry(x, top, w, kStepHeight);
    x += w;
  }
}

// Gives null for a step without a button: the last one, one hidden in the menu, one without a
// handler, or an index out of range.
TyInteractive* TyBreadcrumbBar::stepButton(int index) const {
  for (const auto& [i, b] : buttons_)
    if (i == index) return b;
  return nullptr;
}

// Takes the steps by value, so the bar's own steps_ can be passed in to rebuild the row, as the
// text scale watcher does.
void TyBreadcrumbBar::setSteps(std::vector<TyBreadcrumb> steps) {
  for (auto* w : items_) {
    w->hide();
    // Deletion waits for the event loop, because a step's own handler may call setSteps() while
    // its button is still on the call stack. Hiding takes the old widgets off the screen at once.
    w->deleteLater();
  }
  items_.clear();
  // These pointers refer to the widgets just given up, so they are cleared together with items_.
  buttons_.clear();
  overflow_ = nullptr;
  steps_ = std::move(steps);
  const int n = int(steps_.size());
  const TyBreadcrumbLayout plan = TyBreadcrumbLayout::of(n);
  bool first = true;
  for (int index : plan.shown) {
    if (!first) items_.push_back(new Separator(this));
    first = false;
    if (index < 0) {
      // The full name is needed because the member stepButton(int) hides the free function. The
      // handler is set further down, since it needs the pointer to this button.
      auto* more = ::vellumo::kits::stepButton(QStringLiteral("\u2026"), this, {});
      // Equal minimum and maximum widths keep the ellipsis button out of the shrinking.
      more->setFixedWidth(more->maximumWidth());
      more->setSemanticLabel(TessaryTexts::of(this).showFullPath());
      std::vector<TyMenuEntry> hidden;
      // Labels and handlers are copied into the entries, so the menu does not depend on steps_
      // staying unchanged.
      for (int h : plan.hidden) hidden.push_back(TyMenuItem{.label = steps_[std::size_t(h)].label, .onSelected = steps_[std::size_t(h)].onTap});
      more->setOnPressed([more, hidden] { TyContextMenu::show(more, hidden, more->mapToGlobal(more->rect().bottomLeft())); });
      overflow_ = more;
      items_.push_back(more);
      continue;
    }
    const TyBreadcrumb& step = steps_[std::size_t(index)];
    const bool last = index == n - 1;
    // The last step is the current place and stays a label even when it has a handler.
    if (!last && step.onTap) {
      auto* b = ::vellumo::kits::stepButton(step.label, this, step.onTap);
      buttons_.emplace_back(index, b);
      items_.push_back(b);
    } else {
      items_.push_back(new StepLabel(step.label, last, this));
    }
  }
  // Qt leaves children hidden when they are added to a parent that is already visible, so each one
  // is shown explicitly.
  for (auto* w : items_) w->show();
  updateGeometry();
  // Placed directly, because a bar that keeps its size gets no resize event for its new items.
  place();
}

}  // namespace vellumo::kits
