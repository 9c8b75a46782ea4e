/*
 * Lays out and paints a row whose texts are drawn directly and whose leading, trailing and action
 * views are child widgets. Setters store their value, refresh what the layout or assistive
 * technology sees, and call layoutSlots when a slot may move. textBox and layoutSlots both work
 * inwards from the right edge, actions first and then the trailing view, and sizeHint adds up the
 * same widths. A change to a slot or gap must be made in all three, or texts and views overlap.
 */
#include "kits/tessary/ui/ty_list_row.h"

#include <QtGui/QPainter>

#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_colors.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ty_borders.h"
#include "kits/tessary/ty_row_rules.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_child_views.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {
namespace {

using R = TyListRowRules;
constexpr std::chrono::milliseconds kFillDuration{120};

}  // namespace

TyListRow::TyListRow(const QString& title, QWidget* parent) : TyInteractive(parent), fill_(this) {
  setFocusOnTap(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setPainter([this](QPainter& p, const QRectF& box, const TyInteractionStates& s) { draw(p, box, s); });
  // The actions sit in a group that takes no focus itself.
  actionGroup_ = new QWidget(this);
  actionGroup_->setFocusPolicy(Qt::NoFocus);
  actionGroup_->hide();
  setTitle(title);
}

void TyListRow::setTitle(const QString& title) {
  title_ = title;
  syncSemantics();
  updateGeometry();
  update();
}

void TyListRow::setSubtitle(const QString& subtitle) {
  subtitle_ = subtitle;
  syncSemantics();
  // An explicit minimum height takes precedence over minimumSizeHint in a layout, so it has to
  // follow the subtitle here.
  setMinimumHeight(int(R::minHeight(!subtitle_.isEmpty())));
  updateGeometry();
  layoutSlots();
  update();
}

void TyListRow::syncSemantics() {
  // The texts are painted, so the row speaks them itself.
  setAccessibleLabel(this, title_);
  setAccessibleDescription(subtitle_);
}

// The slot is a reference to leading_ or trailing_, so the member itself is handed to tyAdoptView.
// Nothing is laid out again when that returns false.
void TyListRow::replace(QWidget*& slot, QWidget* view) {
  if (!tyAdoptView(this, slot, view)) return;
  updateGeometry();
  layoutSlots();
}

void TyListRow::setLeading(QWidget* leading) { replace(leading_, leading); }
void TyListRow::setTrailing(QWidget* trailing) { replace(trailing_, trailing); }

void TyListRow::setActions(std::vector<QWidget*> actions) {
  // Views present in both lists are kept. The others go through deleteLater, which leaves them
  // alive until control returns to the event loop, so an action can replace the list from its own
  // click handler.
  for (auto* a : actions_)
    if (std::find(actions.begin(), actions.end(), a) == actions.end()) a->deleteLater();
  actions_ = std::move(actions);
  // Focusable children only when there are actions to reach.
  setDescendantsFocusable(!actions_.empty());
  // Tab runs from the row through the focusable actions in list order. With A, B and C where B
  // takes no focus, the links are row to A and A to C; linking through B would have no effect in
  // Qt and break the chain.
  QWidget* previous = this;
  for (auto* a : actions_) {
    // Reparenting comes before the tab order, which needs both widgets in the same window. It also
    // hides the view, hence the show().
    a->setParent(actionGroup_);
    a->show();
    if (a->focusPolicy() != Qt::NoFocus) {
      QWidget::setTabOrder(previous, a);
      previous = a;
    }
  }
  actionGroup_->setVisible(!actions_.empty());
  updateGeometry();
  layoutSlots();
}

void TyListRow::setMenuItems(std::vector<TyMenuEntry> entries) {
  menuItems_ = std::move(entries);
  tySetMenuItems(this, menuItems_);
}

// Actions touch each other, so their widths add up without gaps.
double TyListRow::actionsWidth() const {
  double w = 0;
  for (auto* a : actions_) w += tyViewSize(a).width();
  return w;
}

// Two actions 24 wide move the right edge in by 48 plus kGap. In a row too narrow for its slots
// the width stops at zero instead of going negative.
QRectF TyListRow::textBox() const {
  double left = R::kPadX + (leading_ ? R::kLeadingSlot + R::kGap : 0);
  double right = width() - R::kPadX;
  if (!actions_.empty()) right -= actionsWidth() + R::kGap;
  if (trailing_) right -= tyViewSize(trailing_).width() + R::kGap;
  return QRectF(left, R::kPadY, std::max(0.0, right - left), height() - 2 * R::kPadY);
}

void TyListRow::layoutSlots() {
  const double midY = height() / 2.0;
  double right = width() - R::kPadX;
  if (!actions_.empty()) {
    const double w = actionsWidth();
    double x = 0, h = 0;
    // The group is as tall as its tallest action and the others are centred in it: with heights 24
    // and 16, the second sits at y = 4. These positions are relative to the group, not the row.
    for (auto* a : actions_) h = std::max<double>(h, tyViewSize(a).height());
    actionGroup_->setGeometry(QRectF(right - w, midY - h / 2, w, h).toRect());
    for (auto* a : actions_) {
      const QSize s = tyViewSize(a);
      a->setGeometry(QRectF(x, (h - s.height()) / 2, s.width(), s.height()).toRect());
      x += s.width();
    }
    right -= w + R::kGap;
  }
  if (trailing_) {
    const QSize s = tyViewSize(trailing_);
    trailing_->setGeometry(QRectF(right - s.width(), midY - s.height() / 2.0, s.width(), s.height()).toRect());
  }
  if (leading_) {
    const QSize s = tyViewSize(leading_);
    // Without a subtitle the leading is centred on the row; with one, on
    // the title's line of the centred two-line column.
    double centreY = midY;
    if (!subtitle_.isEmpty()) {
      // With a title line of 20 and a subtitle line of 16, the centre is midY - 18 + 10, which is
      // 8 above the row's middle.
      const double title = TyPaint::lineHeight(TyText::body(this));
      const double sub = TyPaint::lineHeight(TyText::captionSecondary(this));
      centreY = midY - (title + sub) / 2 + title / 2;
    }
    const double slotCentreX = R::kPadX + R::kLeadingSlot / 2;
    leading_->setGeometry(QRectF(slotCentreX - s.width() / 2.0, centreY - s.height() / 2.0, s.width(), s.height()).toRect());
  }
}

void TyListRow::resizeEvent(QResizeEvent* e) {
  TyInteractive::resizeEvent(e);
  layoutSlots();
}

QSize TyListRow::sizeHint() const {
  // Measured in the strong style that draw uses for a selected row, so selecting the row does not
  // make it ask for more width.
  const FwTextStyle titleStyle = TyText::bodyStrong(this);
  double w = 2 * R::kPadX + TyPaint::textWidth(title_, titleStyle);
  // The wider text wins before the slots are added, because both lines share one text box beside
  // them.
  if (!subtitle_.isEmpty()) w = std::max(w, 2 * R::kPadX + TyPaint::textWidth(subtitle_, TyText::captionSecondary(this)));
  if (leading_) w += R::kLeadingSlot + R::kGap;
  if (trailing_) w += tyViewSize(trailing_).width() + R::kGap;
  if (!actions_.empty()) w += actionsWidth() + R::kGap;
  double h = TyPaint::lineHeight(TyText::body(this));
  if (!subtitle_.isEmpty()) h += TyPaint::lineHeight(TyText::captionSecondary(this));
  for (QWidget* v : {leading_, trailing_}) if (v) h = std::max<double>(h, tyViewSize(v).height());
  for (auto* a : actions_) h = std::max<double>(h, tyViewSize(a).height());
  h = std::max(R::minHeight(!subtitle_.isEmpty()), h + 2 * R::kPadY);
  return {int(std::ceil(w)), int(std::ceil(h))};
}

// The width covers just the side padding, so a layout may squeeze the row until textBox is empty.
QSize TyListRow::minimumSizeHint() const { return {int(2 * R::kPadX), int(R::minHeight(!subtitle_.isEmpty()))}; }

void TyListRow::draw(QPainter& p, const QRectF& box, const TyInteractionStates& s) {
  const FwTheme t = FwTheme::of(this);
  // setTarget names the colour for the current states and value() gives the one to draw now, which
  // may still be on its way there.
  fill_.setTarget(R::fill(t, s), FwMotion::duration(this, kFillDuration));
  TyPaint::roundedFill(p, box, R::kRadius, fill_.value());
  const QRectF text = textBox();
  FwTextStyle titleStyle = s.selected ? TyText::bodyStrong(this) : TyText::body(this);
  if (s.disabled) titleStyle = titleStyle.withColor(TyColors::disabledContent(t));
  const FwTextStyle subStyle = TyText::captionSecondary(this);
  const double titleH = TyPaint::lineHeight(titleStyle);
  const double subH = subtitle_.isEmpty() ? 0 : TyPaint::lineHeight(subStyle);
  // Centres the one or two lines as a block. In a box 52 high with lines of 20 and 16, the title
  // starts at 26 - 18 = 8 and the subtitle at 28.
  const double top = box.center().y() - (titleH + subH) / 2;
  TyPaint::text(p, QRectF(text.left(), top, text.width(), titleH), title_, titleStyle);
  if (!subtitle_.isEmpty()) TyPaint::text(p, QRectF(text.left(), top + titleH, text.width(), subH), subtitle_, subStyle);
  // Drawn last so that the fill does not cover the ring.
  if (s.focused) TyBorders::focus(this).paint(p, box);
}

}  // namespace vellumo::kits
