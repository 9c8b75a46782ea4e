/*
 * Shows the toasts of a TyToastList as a column of views in one overlay entry. Changes flow one
 * way: show(), dismiss() and the buttons act on the list, the list's callback runs sync(), and
 * sync() hands the new toasts to the stack or removes the entry when none are left. The entry has
 * to exist before the list changes, since sync() does nothing with toasts when there is no stack.
 * Views refer back to the list by reference, so the list must outlive them.
 */
#include "kits/tessary/ui/ty_toaster.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {
namespace {

constexpr int kCorner = 16, kSpacing = 8, kShadow = 8;

FwIcons iconOf(TyToastKind kind) {
  switch (kind) {
    case TyToastKind::success: return FwIcons::success;
    case TyToastKind::error: return FwIcons::warning;
    case TyToastKind::info: break;
  }
  // Any value outside the listed cases also ends here and gets the info icon.
  return FwIcons::info;
}

}  // namespace

TyToaster::TyToaster(TimerSource& timers) : list_(timers) {
  list_.setOnChanged([this](const std::vector<TyToast>& toasts) { sync(toasts); });
}

TyToaster::~TyToaster() { removeEntry(); }

int TyToaster::show(QWidget* context, const QString& text, TyToastKind kind, std::function<void()> action) {
  OverlayHost* host = OverlayHost::of(context);
  // A stack belongs to one host. A toast from another window drops the old entry, and the fresh
  // stack then builds views for every toast the list reports.
  if (stack_ && host_ != host) removeEntry();
  if (!stack_) {
    host_ = host;
    stack_ = new TyToastStack(list_, host);
    host->insertOverlay(context, stack_);
  }
  return list_.show(text, kind, std::move(action));
}

void TyToaster::dismiss(int id) { list_.dismiss(id); }

QWidget* TyToaster::entry() const { return stack_; }

void TyToaster::removeEntry() {
  // The member is cleared before the host is called, so code that runs during the removal already
  // finds no entry.
  QPointer<TyToastStack> stack = stack_;
  stack_.clear();
  if (stack && host_) host_->removeOverlay(stack);
  host_.clear();
}

void TyToaster::sync(const std::vector<TyToast>& toasts) {
  if (toasts.empty()) {
    removeEntry();
    return;
  }
  if (!stack_) return;
  stack_->setToasts(toasts);
  // The host lets input through outside its entries' rectangles, measured
  // when an entry comes or goes: a passing empty entry re-measures ours.
  if (host_) {
    // Placing comes before the probe, so that the host measures the stack's final rectangle.
    stack_->place();
    auto* probe = new QWidget;
    host_->insertOverlay(nullptr, probe);
    host_->removeOverlay(probe);
  }
}

TyToastView::TyToastView(const TyToast& toast, TyToastList& list, QWidget* parent)
    : QWidget(parent), id_(toast.id), kind_(toast.kind), list_(list) {
  setObjectName(QStringLiteral("toast-%1").arg(toast.id));
  setAttribute(Qt::WA_Hover);
  setAccessibleRole(this, QAccessible::Notification);
  setAccessibleLabel(this, toast.text);
  setFixedWidth(kWidth);
  auto* row = new QHBoxLayout(this);
  // The left margin of 36 reserves the icon's place: paintEvent() draws it 16 wide at x = 12,
  // which leaves a gap of 8 before the text.
  row->setContentsMargins(12 + 16 + 8, 4, 4, 4);
  row->setSpacing(4);
  auto* text = new QLabel(toast.text, this);
  text->setObjectName(QStringLiteral("toast-text"));
  text->setWordWrap(true);
  text->setContentsMargins(0, 4, 0, 4);
  text->setFont(TyText::body(parent).font());
  QPalette pal = text->palette();
  pal.setColor(QPalette::WindowText, FwTheme::of(parent).text.toQColor());
  text->setPalette(pal);
  // Three lines of text plus the label's own 4 above and 4 below, rounded up: a line height of
  // 17.5 gives 60.5, so 61.
  text->setMaximumHeight(int(std::ceil(QFontMetricsF(text->font()).height() * 3 + 8)));
  row->addWidget(text, 1);
  const TessaryTexts& texts = TessaryTexts::of(parent);
  if (toast.action) {
    auto* undo = new TyButton(texts.toastUndo(), TyButtonKind::text, this);
    undo->setObjectName(QStringLiteral("toast-undo"));
    // The handler holds the list and a copy of the id, not the view, because the press may lead
    // setToasts() to discard this view.
    const int id = id_;
    undo->setOnPressed([&list, id] { list.undo(id); });
    row->addWidget(undo, 0, Qt::AlignVCenter);
  }
  auto* close = new TyIconButton(FwIcons::close, texts.closeNotification(), this, 28);
  close->setObjectName(QStringLiteral("toast-close"));
  const int id = id_;
  close->setOnPressed([&list, id] { list.dismiss(id); });
  row->addWidget(close, 0, Qt::AlignVCenter);
}

void TyToastView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const FwTheme t = FwTheme::of(this);
  const QRectF box(rect());
  TyPaint::roundedFill(p, box, 8, t.cardBackground);
  TyPaint::roundedStroke(p, box, 8, t.cardBorder, 1);
  TyPaint::icon(p, this, iconOf(kind_), QRectF(12, box.center().y() - 8, 16, 16), t.icon);
}

// Moving onto the toast's buttons sends no leave event, as they are children of this view, so the
// hover covers the whole toast.
void TyToastView::enterEvent(QEnterEvent*) { list_.setHovered(id_, true); }
void TyToastView::leaveEvent(QEvent*) { list_.setHovered(id_, false); }

TyToastStack::TyToastStack(TyToastList& list, QWidget* parent) : QWidget(parent), list_(list) {
  setObjectName(QStringLiteral("ty-toasts"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kShadow, kShadow, kShadow, kShadow);
  column->setSpacing(kSpacing);
  column->setSizeConstraint(QLayout::SetFixedSize);
}

TyToastView* TyToastStack::viewOf(int id) const {
  for (const auto& v : views_)
    if (v && v->toastId() == id) return v;
  return nullptr;
}

void TyToastStack::setToasts(const std::vector<TyToast>& toasts) {
  std::vector<QPointer<TyToastView>> next;
  for (const auto& v : views_) {
    if (!v) continue;
    const bool kept = std::any_of(toasts.begin(), toasts.end(), [&](const TyToast& t) { return t.id == v->toastId(); });
    if (!kept) {
      layout()->removeWidget(v);
      v->hide();
      // Deletion waits for the event loop, since the change may come from a button inside this
      // very view. Until then the view is hidden and out of the layout.
      v->deleteLater();
    }
  }
  for (const auto& t : toasts) {
    // A view that already exists for the id is reused as it was built; new ones join at the bottom
    // of the column.
    TyToastView* view = viewOf(t.id);
    if (!view) {
      view = new TyToastView(t, list_, this);
      static_cast<QVBoxLayout*>(layout())->addWidget(view, 0, Qt::AlignRight);
      // Hidden widgets do not count in the layout, so the view must be shown before place()
      // measures the stack.
      view->show();
    }
    next.push_back(view);
  }
  views_ = std::move(next);
  place();
}

void TyToastStack::place() {
  // Recomputes the layout now; otherwise the size hint read below could still be that of the
  // previous toasts.
  layout()->activate();
  adjustSize();
  if (!parentWidget()) return;
  const QSize s = sizeHint();
  const QSize host = parentWidget()->size();
  // The stack's margins hold the shadow, so it is pushed outwards by kShadow to leave kCorner
  // beside the toast itself. With a host 1000 wide and a stack of 376, x is 616 and the toast
  // spans 624 to 984, 16 from the edge.
  setGeometry(host.width() - kCorner - s.width() + kShadow, host.height() - kCorner - s.height() + kShadow, s.width(), s.height());
}

}  // namespace vellumo::kits
