/*
 * Lays out, paints and hit-tests the rows of an inline menu as one stack of boxes of differing
 * heights. setRows stores the rows, sizes the inner view and the panel from them and scrolls to
 * the highlighted item; the view paints from that stored list and turns mouse positions into item
 * indices for the owner's callbacks. Painting, itemAt and scrollPosition each walk down from kPad
 * by heightOf, so a change to one walk must be made in all three.
 */
#include "editor/input/ui/inline_menu_list.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_anchored_popover_route.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo {

// The painted rows inside the scroll area.
class InlineMenuRowsView final : public QWidget {
 public:
  explicit InlineMenuRowsView(InlineMenuList& list) : QWidget(nullptr), list_(list) {
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto theme = kits::FwTheme::of(this);
    int y = InlineMenuList::kPad;
    for (const auto& row : list_.rows_) {
      const int h = InlineMenuList::heightOf(row);
      const QRectF box(InlineMenuList::kPad, y, width() - 2 * InlineMenuList::kPad, h);
      if (row.kind == InlineMenuRow::Kind::item) {
        if (row.highlighted) kits::TyPaint::roundedFill(p, box, 6, theme.iconButtonHighlight);
        const QRectF icon(box.left() + 8, box.center().y() - 10, 20, 20);
        if (list_.icon_) list_.icon_(p, icon, row, theme.icon);
        // The text ends 8 before the box's right edge: in a panel 320 wide the box spans 6 to 314,
        // the icon 14 to 34 and the text 44 to 306.
        const QRectF text(icon.right() + 10, box.top(), box.right() - icon.right() - 18, h);
        if (row.subtitle.isEmpty()) {
          kits::TyPaint::text(p, text, row.text, kits::TyText::body(this));
        } else {
          // In a row 44 high the title gets 20 starting 4 below the top, the subtitle 18 starting
          // at the middle, and 4 stay free below.
          kits::TyPaint::text(p, QRectF(text.left(), text.top() + 4, text.width(), h / 2.0 - 2), row.text,
                              kits::TyText::body(this));
          kits::TyPaint::text(p, QRectF(text.left(), text.top() + h / 2.0, text.width(), h / 2.0 - 4), row.subtitle,
                              kits::TyText::captionSecondary(this));
        }
      } else {
        kits::TyPaint::text(p, box.adjusted(8, 0, -8, 0), row.text, kits::TyText::captionSecondary(this));
      }
      y += h;
    }
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (const int index = list_.itemAt(event->position().y()); index >= 0 && list_.onHover) list_.onHover(index);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const int index = list_.itemAt(event->position().y());
    if (event->button() == Qt::LeftButton && index >= 0 && list_.onPick) list_.onPick(index);
  }

 private:
  InlineMenuList& list_;
};

InlineMenuList::InlineMenuList(int width, int maxHeight, IconPainter icon, QWidget* parent)
    : QWidget(parent), width_(width), maxHeight_(maxHeight), icon_(std::move(icon)) {
  setFocusPolicy(Qt::NoFocus);
  view_ = new InlineMenuRowsView(*this);
  scroll_ = new QScrollArea;
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The wheel and the keys scroll it; a bar would cover the rows of a narrow panel.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidget(view_);
  scroll_->viewport()->setAutoFillBackground(false);
  auto* surface = new kits::TyPopoverSurface(scroll_);
  surface->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(surface);
  // Has to follow the setup above, since setRows uses both view_ and scroll_.
  setRows({});
}

int InlineMenuList::heightOf(const InlineMenuRow& row) {
  if (row.kind == InlineMenuRow::Kind::header) return kHeaderHeight;
  return row.subtitle.isEmpty() ? kItemHeight : kItemWithSubtitleHeight;
}

void InlineMenuList::setRows(std::vector<InlineMenuRow> rows) {
  rows_ = std::move(rows);
  int h = 2 * kPad;
  for (const auto& row : rows_) h += heightOf(row);
  view_->setFixedSize(width_, h);
  setFixedSize(width_, std::min(maxHeight_, h));
  // Set after the resize because scrollPosition reads height(); the bar clamps a value beyond its
  // range.
  scroll_->verticalScrollBar()->setValue(scrollPosition());
  view_->update();
}

int InlineMenuList::itemAt(double y) const {
  double top = kPad;
  for (const auto& row : rows_) {
    const int h = heightOf(row);
    // The lower edge is excluded, so a y shared by two rows belongs to the lower one. Rows that
    // are not items give -1.
    if (y >= top && y < top + h) return row.kind == InlineMenuRow::Kind::item ? row.index : -1;
    top += h;
  }
  return -1;
}

int InlineMenuList::scrollPosition() const {
  int y = kPad;
  for (const auto& row : rows_) {
    const int h = heightOf(row);
    // With one header, items of 32 and a panel 360 high, the thirteenth item starts at 6 + 26 + 12
    // * 32 = 416 and gives 416 + 16 - 180 = 252. Near the top the difference is negative and
    // becomes 0.
    if (row.kind == InlineMenuRow::Kind::item && row.highlighted) return std::max(0, y + h / 2 - height() / 2);
    y += h;
  }
  return 0;
}

}  // namespace vellumo
