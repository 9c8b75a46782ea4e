#include "kits/tessary/ui/ty_breadcrumb_bar.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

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

class StepLabel final : public QWidget {
 public:
  StepLabel(QString text, bool last, QWidget* parent) : QWidget(parent), text_(std::move(text)), last_(last) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleRole(this, QAccessible::StaticText);
    setAccessibleLabel(this, text_);
  }
  QSize sizeHint() const override {
    return {int(std::ceil(TyPaint::textWidth(text_, style()))) + 2 * kPad, kStepHeight};
  }
  QSize minimumSizeHint() const override { return {2 * kPad + 16, kStepHeight}; }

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
  b->setMinimumSize(std::min(w, 2 * kPad + 16), kStepHeight);
  b->setMaximumSize(w, kStepHeight);
  b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  b->resize(w, kStepHeight);
  return b;
}

}  // namespace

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

TyBreadcrumbBar::TyBreadcrumbBar(QWidget* parent) : QWidget(parent) {
  setAccessibleRole(this, QAccessible::Grouping);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

TyInteractive* TyBreadcrumbBar::stepButton(int index) const {
  for (const auto& [i, b] : buttons_)
    if (i == index) return b;
  return nullptr;
}

void TyBreadcrumbBar::setSteps(std::vector<TyBreadcrumb> steps) {
  for (auto* w : items_) {
    w->hide();
    w->deleteLater();
  }
  items_.clear();
  buttons_.clear();
  overflow_ = nullptr;
  steps_ = std::move(steps);
  auto* row = static_cast<QHBoxLayout*>(layout());
  const int n = int(steps_.size());
  const TyBreadcrumbLayout plan = TyBreadcrumbLayout::of(n);
  bool first = true;
  for (int index : plan.shown) {
    if (!first) items_.push_back(new Separator(this));
    first = false;
    if (index < 0) {
      auto* more = ::vellumo::kits::stepButton(QStringLiteral("\u2026"), this, {});
      more->setSemanticLabel(TessaryTexts::of(this).showFullPath());
      std::vector<TyMenuEntry> hidden;
      for (int h : plan.hidden) hidden.push_back(TyMenuItem{.label = steps_[std::size_t(h)].label, .onSelected = steps_[std::size_t(h)].onTap});
      more->setOnPressed([more, hidden] { TyContextMenu::show(more, hidden, more->mapToGlobal(more->rect().bottomLeft())); });
      overflow_ = more;
      items_.push_back(more);
      continue;
    }
    const TyBreadcrumb& step = steps_[std::size_t(index)];
    const bool last = index == n - 1;
    if (!last && step.onTap) {
      auto* b = ::vellumo::kits::stepButton(step.label, this, step.onTap);
      buttons_.emplace_back(index, b);
      items_.push_back(b);
    } else {
      items_.push_back(new StepLabel(step.label, last, this));
    }
  }
  for (auto* w : items_) {
    row->addWidget(w, dynamic_cast<Separator*>(w) ? 0 : 1);
    w->show();
  }
}

}  // namespace vellumo::kits
