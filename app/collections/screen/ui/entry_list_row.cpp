/*
 * Draws one row of the entry list from the look it was given and passes mouse events back to the
 * list with the row's current index. The list reuses these widgets while scrolling, so present may
 * turn a row into another entry or a group header at any time. Only the hover state belongs to the
 * widget itself. What a press, move or release means is decided in EntryListView.
 */
#include "collections/screen/ui/entry_list_row.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include "collections/screen/ui/entry_cell_view.h"
#include "collections/screen/ui/entry_list_view.h"
#include "kits/fenwyk/fw_icon_picture.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_text.h"
#include "pages/ui/page_row_icon.h"

namespace vellumo {

using kits::FwTheme;

EntryListRow::EntryListRow(EntryListView* list, QWidget* parent) : QWidget(parent), list_(list) {
  // Moves arrive even with no button held; EntryListView::rowMoved drops those.
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  kits::setAccessibleRole(this, QAccessible::ListItem);
}

// The index is stored before the look is compared: two rows can look the same, and a stale index
// would send the next click to the wrong entry.
void EntryListRow::present(int index, EntryListRowLook look, QString accessibleName, QString key) {
  index_ = index;
  if (objectName() != key) setObjectName(key);
  // The name is set only on a change, so scrolling doesn't repeat accessibility updates.
  if (this->accessibleName() != accessibleName) {
    setAccessibleName(accessibleName);
    kits::setAccessibleLabel(this, accessibleName);
  }
  if (look == look_) return;
  look_ = std::move(look);
  update();
}

// Hover is kept outside the look, so it stays with the widget under the pointer when present gives
// it other content.
void EntryListRow::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void EntryListRow::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

// While a button is held Qt keeps sending the events to the row that was pressed, wherever the
// pointer is, so the index means the pressed widget's row and not the one under the pointer.
void EntryListRow::mousePressEvent(QMouseEvent* event) { list_->rowPressed(index_, event); }
void EntryListRow::mouseMoveEvent(QMouseEvent* event) { list_->rowMoved(index_, event); }
void EntryListRow::mouseReleaseEvent(QMouseEvent* event) { list_->rowReleased(index_, event); }

void EntryListRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const FwTheme theme = FwTheme::of(this);
  const bool header = look_.header;
  // The widget is taller than the box: a header has its gap above, an entry has its gap below.
  QRectF box = header ? QRectF(0, EntryListView::kGroupGap, width(), EntryListView::kGroupHeight)
                      : QRectF(0, 0, width(), EntryListView::kRowHeight);
  // The opacity applies to everything painted after it.
  if (look_.dragged) p.setOpacity(0.4);
  if (hovered_ && !look_.dragged) {
    QPainterPath path;
    path.addRoundedRect(box, 4, 4);
    p.fillPath(path, kits::TyColors::hoverOverlay(theme).toQColor());
  }
  if (look_.dropLineTop) {
    // The lower line starts at kRowHeight, just under the entry's box.
    const double y = *look_.dropLineTop ? 0 : EntryListView::kRowHeight;
    p.fillRect(QRectF(0, y, width(), 2), theme.accent.toQColor());
  }
  const double mid = box.center().y();
  box.adjust(header ? 4 : 8, 0, header ? -4 : -8, 0);
  const QFont body = kits::TyText::body(this).font();
  const QFontMetricsF metrics(body);
  if (header) {
    auto chevron = kits::FwIconPicture::picture(
        this, look_.collapsed ? kits::FwIcons::chevronRight : kits::FwIcons::chevronDown);
    chevron.paint(p, QRectF(box.left(), mid - 8, 16, 16), 16);
    double x = box.left() + 20;
    p.setFont(body);
    p.setPen(theme.text.toQColor());
    const QString badge = cappedCount(look_.count);
    const QFont small = kits::TyText::caption(this).font();
    const double badgeWidth = QFontMetricsF(small).horizontalAdvance(badge) + 12;
    // The label gives way to the badge: from x 24 to a right edge of 300, with a badge of 30, it
    // gets 238, so the pill ends at 300 at the latest.
    const QString label = metrics.elidedText(look_.title, Qt::ElideRight, box.right() - x - badgeWidth - 8);
    p.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    x += metrics.horizontalAdvance(label) + 8;
    const QRectF pill(x, mid - 9, badgeWidth, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.tagBackground.toQColor());
    p.drawRoundedRect(pill, 9, 9);
    p.setFont(small);
    p.setPen(theme.tagText.toQColor());
    p.drawText(pill, Qt::AlignCenter, badge);
    return;
  }
  Page page;
  if (!look_.pageIcon.isEmpty()) page.icon = look_.pageIcon.toStdString();
  PageRowIcon::paint(p, QRectF(box.left(), mid - 10, 20, 20), page, theme.icon.toQColor());
  const double titleLeft = box.left() + 28;
  // The previews take what the title leaves, from the end, at most 200
  // points each.
  const QFont small = kits::TyText::caption(this).font();
  const QFontMetricsF smallMetrics(small);
  double right = box.right();
  std::vector<std::pair<QRectF, QString>> placed;
  // The title is promised its own width or half the space, whichever is smaller. With the title
  // from 36 to 500 and a text 300 wide, that is 232.
  const double titleNeeds = std::min(metrics.horizontalAdvance(look_.title), (box.right() - titleLeft) * 0.5);
  for (auto it = look_.previews.rbegin(); it != look_.previews.rend(); ++it) {
    const double want = std::min(smallMetrics.horizontalAdvance(*it), 200.0);
    const double left = right - want;
    // In that example a preview must start at 280 or later. The last one, 150 wide, starts at 350
    // and fits; the one before it, 100 wide, would start at 242, so the loop stops and earlier
    // previews aren't tried.
    if (left < titleLeft + titleNeeds + 12) break;
    placed.emplace_back(QRectF(left, box.top(), want, box.height()), smallMetrics.elidedText(*it, Qt::ElideRight, want));
    right = left - 8;
  }
  p.setFont(body);
  p.setPen((look_.blankTitle ? theme.textSecondary : theme.text).toQColor());
  // The last preview placed is the leftmost. Starting at 350, it lets the title run to 338, which
  // is 302 wide and shows all of the 300.
  const double titleRight = placed.empty() ? box.right() : placed.back().first.left() - 12;
  p.drawText(QRectF(titleLeft, box.top(), titleRight - titleLeft, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
             metrics.elidedText(look_.title, Qt::ElideRight, titleRight - titleLeft));
  p.setFont(small);
  p.setPen(theme.textSecondary.toQColor());
  for (const auto& [rect, text] : placed) p.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, text);
}

}  // namespace vellumo
