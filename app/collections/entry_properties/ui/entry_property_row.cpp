/*
 * Draws one property as a row: icon and name on the left, the value in a child cell view on the
 * right. The row paints only its backdrop, icon and name; the value area, the link area and the
 * editor's anchor all derive from valueRect, so they stay aligned. The width decides how many
 * lines the value wraps to, and that decides the height, which the row sets itself on each resize.
 * A press on the row edits, while a press on the link area only opens the link.
 */
#include "collections/entry_properties/ui/entry_property_row.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include "collections/editors/ui/row_backdrop.h"
#include "collections/screen/ui/property_type_icon.h"
#include "kits/fenwyk/fw_icon_picture.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_text.h"

namespace vellumo {
namespace {

constexpr int kPadding = 4, kIconGap = 8, kNameGap = 12;

// The clickable value of an address: it takes its own clicks, so they never
// reach the row.
class LinkArea final : public QWidget {
 public:
  LinkArea(std::function<void()> open, QWidget* parent) : QWidget(parent), open_(std::move(open)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  // Accepting the press makes Qt send the release here as well and keeps both from the row, which
  // would otherwise start an edit.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    // Letting go outside the area opens nothing, so a press can still be called off by dragging
    // away.
    if (rect().contains(event->position().toPoint()) && open_) open_();
  }

 private:
  std::function<void()> open_;
};

}  // namespace

EntryPropertyRow::EntryPropertyRow(PropertyDef property, QString name, EntryCellLook value, bool editable,
                                   std::function<void()> onEdit, std::function<void()> openLink, QWidget* parent)
    : kits::TyInteractive(parent), property_(std::move(property)), name_(std::move(name)), editable_(editable) {
  setObjectName(QStringLiteral("entry-property-") + QString::fromStdString(property_.uid));
  setPainter([this](QPainter& p, const QRectF& box, const kits::TyInteractionStates& s) { draw(p, box, s); });
  value_ = new EntryCellView(this);
  value_->setLook(std::move(value));
  // Created after the value view, so it lies above it and gets the clicks. It does not depend on
  // `editable_`.
  if (openLink) {
    link_ = new LinkArea(std::move(openLink), this);
    link_->setObjectName(QStringLiteral("entry-property-link-") + QString::fromStdString(property_.uid));
  }
  setIsButton(editable_);
  if (editable_) {
    setOnPressed(std::move(onEdit));
    setMouseCursorOverride(Qt::PointingHandCursor);
  } else {
    setMouseCursorOverride(Qt::ArrowCursor);
  }
  setMinimumHeight(kMinHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Counts the lines the text wraps to at the current width, within 1 and maxLines. A wrapped height
// of 90 at a line spacing of 18 is 5 lines, cut to 3 when maxLines is 3. Before the row has a
// width, and for a checkbox, one line is assumed.
QSize EntryPropertyRow::sizeHint() const {
  const EntryCellLook& look = value_->look();
  int lines = 1;
  if (look.maxLines > 1 && !look.checkbox && width() > 0) {
    const QFontMetrics metrics(kits::TyText::body(this).font());
    // Takes off the 8 pixels the cell view pads on each side. The floor of 40 keeps a very narrow
    // row from wrapping at a zero or negative width.
    const int room = std::max(40, valueRect().width() - 16);
    const int height = metrics.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, look.text).height();
    lines = std::clamp(height / std::max(1, metrics.lineSpacing()), 1, look.maxLines);
  }
  const int text = QFontMetrics(kits::TyText::body(this).font()).lineSpacing() * lines + 2 * kPadding;
  return {320, std::max(kMinHeight, text)};
}

QRect EntryPropertyRow::valueRect() const {
  // Comes to kNameWidth + 32: 4 + 16 + 8 before the name and 12 after it, less the 8 of the cell
  // view, so that the text itself starts kNameGap after the name.
  const int left = kPadding + 16 + kIconGap + kNameWidth + kNameGap - 8;  // the cell view pads 8 itself
  return QRect(left, kPadding, std::max(0, width() - left - kPadding), std::max(0, height() - 2 * kPadding));
}

QRectF EntryPropertyRow::anchor() const {
  const QRect local = valueRect();
  return QRectF(QPointF(mapToGlobal(local.topLeft())), QSizeF(local.size()));
}

void EntryPropertyRow::resizeEvent(QResizeEvent*) {
  // The height follows the wrapped value first: the value area is then
  // placed in the final height (a row first measured narrow, two lines high,
  // keeps no area of that height once it is one line again).
  const int wanted = sizeHint().height();
  // This may bring another resize event at once. It ends there, because the wanted height depends
  // on the width alone and then equals the height.
  if (height() != wanted) setFixedHeight(wanted);
  value_->setGeometry(valueRect());
  if (link_) {
    // The link hugs its text at the left of the value area.
    const QFontMetrics metrics(kits::TyText::body(this).font());
    // The text width plus the cell view's 8 pixels on both sides, but no wider than the value
    // area: a text 100 wide gives an area of 116. The empty space to the right of it still belongs
    // to the row.
    const int width = std::min(valueRect().width(), metrics.horizontalAdvance(value_->look().text) + 16);
    link_->setGeometry(QRect(valueRect().topLeft(), QSize(width, valueRect().height())));
  }
}

void EntryPropertyRow::draw(QPainter& p, const QRectF& box, const kits::TyInteractionStates& states) {
  const kits::FwTheme theme = kits::FwTheme::of(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The hover tint is for editable rows only, since the others do nothing when pressed.
  paintRowBackdrop(p, box, theme,
                   editable_ && states.hovered ? std::optional(kits::TyColors::hoverOverlay(theme).toQColor())
                                               : std::nullopt,
                   states.focused);
  const auto style = kits::TyText::body(this);
  const QFontMetricsF metrics(style.font());
  auto picture = kits::FwIconPicture::picture(this, propertyTypeIcon(property_.propertyType()));
  picture.color = theme.textSecondary;
  // Centred in the first kMinHeight pixels and not in the whole box, so the icon, like the name
  // below, stays at the top of a row whose value wraps.
  const double iconTop = box.top() + (kMinHeight - 16) / 2.0 + 1;
  picture.paint(p, QRectF(box.left() + kPadding, iconTop, 16, 16), 16);
  p.setFont(style.font());
  p.setPen(theme.textSecondary.toQColor());
  const QRectF name(box.left() + kPadding + 16 + kIconGap, box.top(), kNameWidth, kMinHeight);
  p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             metrics.elidedText(name_, Qt::ElideRight, kNameWidth));
}

}  // namespace vellumo
