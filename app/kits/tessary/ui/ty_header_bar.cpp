/*
 * Lays out leading views, a title and trailing views in one row above a divider, and lets the user
 * move the window by the bar. The setters take ownership of the views they are given, delete those
 * no longer listed and refill the row through rebuild(). A left press first offers the move to the
 * window system; if that is refused, the bar records a starting point and follows the mouse itself
 * until the release. Both dragging and the double click that toggles maximising depend on
 * dragsWindow_.
 */
#include "kits/tessary/ui/ty_header_bar.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <cmath>

#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ty_panel_chrome_rules.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_paint.h"
#include "kits/tessary/ui/ty_window_moves.h"

namespace vellumo::kits {
namespace {
using R = TyHeaderBarRules;
}

TyHeadingLabel::TyHeadingLabel(const QString& text, QWidget* parent) : QWidget(parent) {
  setAccessibleRole(this, QAccessible::Heading);
  // Presses on the title fall through to the bar, so the window can be dragged by its title too.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setText(text);
}

void TyHeadingLabel::setText(const QString& text) {
  text_ = text;
  setAccessibleLabel(this, text);
  updateGeometry();
  update();
}

QSize TyHeadingLabel::sizeHint() const {
  const FwTextStyle style = TyText::bodyStrong(this);
  return {int(std::ceil(TyPaint::textWidth(text_, style))), QFontMetrics(style.font()).height()};
}

// Without a minimum width a long title gives way to the views beside it, and paintEvent then ends
// it with an ellipsis.
QSize TyHeadingLabel::minimumSizeHint() const { return {0, sizeHint().height()}; }

void TyHeadingLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  TyPaint::text(p, QRectF(rect()), text_, TyText::bodyStrong(this).withEllipsis(true));
}

TyHeaderBar::TyHeaderBar(const QString& title, QWidget* parent)
    : QWidget(parent), title_(new TyHeadingLabel(title, this)) {
  setObjectName(QStringLiteral("ty-header-bar"));
  setFixedHeight(int(R::kHeight));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  row_ = new QHBoxLayout(this);
  // The 1 at the bottom keeps the views off the divider, which is painted in the last pixel row.
  row_->setContentsMargins(int(R::kPadding), 0, int(R::kPadding), 1);
  row_->setSpacing(int(R::kSpacing));
  rebuild();
}

void TyHeaderBar::setTitle(const QString& title) {
  // A plain heading is reused; a custom title view is replaced by a new heading, which deletes it.
  if (auto* label = dynamic_cast<TyHeadingLabel*>(title_)) {
    label->setText(title);
    return;
  }
  setTitleView(new TyHeadingLabel(title));
}

void TyHeaderBar::setTitleView(QWidget* view) {
  // Setting the current view again must stop here, or the next line would delete the view being
  // set.
  if (view == title_) return;
  delete title_;
  title_ = view;
  title_->setParent(this);
  rebuild();
}

// Going from {a, b} to {b, c} deletes a and keeps b. The comparison needs the old list, so it
// comes before the assignment.
void TyHeaderBar::setLeading(std::vector<QWidget*> views) {
  for (auto* w : leading_)
    if (std::find(views.begin(), views.end(), w) == views.end()) delete w;
  leading_ = std::move(views);
  rebuild();
}

void TyHeaderBar::setTrailing(std::vector<QWidget*> views) {
  for (auto* w : trailing_)
    if (std::find(views.begin(), views.end(), w) == views.end()) delete w;
  trailing_ = std::move(views);
  rebuild();
}

double TyHeaderBar::leadingGap() const { return R::leadingGap(int(leading_.size())); }

// Only the layout's items are deleted, not the widgets they hold. Views that get a new parent are
// hidden by Qt, hence the show() calls.
void TyHeaderBar::rebuild() {
  while (QLayoutItem* item = row_->takeAt(0)) delete item;
  for (auto* w : leading_) {
    w->setParent(this);
    row_->addWidget(w, 0, Qt::AlignVCenter);
    w->show();
  }
  // A spacer gets the row's spacing on one side only; the gap is between
  // two spacings, as between any neighbours.
  if (!leading_.empty()) row_->addSpacing(int(leadingGap() + R::kSpacing));
  // The stretch gives the title the spare width, which pushes the trailing views to the end.
  row_->addWidget(title_, 1, Qt::AlignVCenter | Qt::AlignLeft);
  title_->show();
  for (auto* w : trailing_) {
    w->setParent(this);
    row_->addWidget(w, 0, Qt::AlignVCenter);
    w->show();
  }
}

void TyHeaderBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const FwTheme t = FwTheme::of(this);
  p.fillRect(rect(), t.background.toQColor());
  p.fillRect(QRectF(0, height() - 1, width(), 1), t.divider.toQColor());
}

void TyHeaderBar::mousePressEvent(QMouseEvent* e) {
  if (!dragsWindow_ || e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  QWidget* top = window();
  // The window manager moves the window itself where it can.
  if (TyWindowMoves::startSystemMove(top)) return e->accept();
  manualDrag_ = std::make_pair(e->globalPosition().toPoint(), top->pos());
  e->accept();
}

void TyHeaderBar::mouseMoveEvent(QMouseEvent* e) {
  if (!manualDrag_) return QWidget::mouseMoveEvent(e);
  // Works from the start of the drag, so rounding cannot add up: pressed at (500, 300) with the
  // window at (100, 50), a mouse at (520, 310) puts it at (120, 60).
  window()->move(manualDrag_->second + (e->globalPosition().toPoint() - manualDrag_->first));
  e->accept();
}

void TyHeaderBar::mouseReleaseEvent(QMouseEvent* e) {
  if (!manualDrag_) return QWidget::mouseReleaseEvent(e);
  manualDrag_.reset();
  e->accept();
}

// Qt sends the second press of a double click here and not to mousePressEvent, so it starts no new
// drag.
void TyHeaderBar::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!dragsWindow_ || e->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(e);
  TyWindowMoves::toggleMaximised(window());
  e->accept();
}

}  // namespace vellumo::kits
