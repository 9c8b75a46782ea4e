/*
 * Shows a SlashMenuState as a scrolling panel with its own row painting and mouse handling. The
 * inner view keeps a copy of the state's rows, which rebuild renews, while actions and the
 * highlight are read from the state itself; a change to the state therefore needs a rebuild before
 * the next paint or click. Queries and handled keys other than Enter go through refresh, which
 * rebuilds, resizes and scrolls to the highlight, whereas hovering only rebuilds.
 */
#include "editor/input/ui/slash_menu_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_anchored_popover.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo {

using kits::FwIcons;

namespace {

constexpr int kSlashHeaderHeight = 26;
constexpr int kSlashItemHeight = 32;
constexpr int kSlashPad = 6;

int slashRowHeight(const InlineMenuRow& row) {
  // Notes take the height of an item.
  return row.kind == InlineMenuRow::Kind::header ? kSlashHeaderHeight : kSlashItemHeight;
}

}  // namespace

// The painted rows inside the scroll area.
class SlashMenuRowsView final : public QWidget {
 public:
  explicit SlashMenuRowsView(SlashMenuView& menu) : QWidget(nullptr), menu_(menu) {
    // Without tracking, move events come only while a button is held, and hovering would not
    // highlight.
    setMouseTracking(true);
    // paintEvent leaves much of the area untouched, so the view must not claim to cover all its
    // pixels.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
  }

  void rebuild() {
    rows_ = menu_.state_.rows();
    // The padding counts at both ends: one header and three items make 12 + 26 + 96 = 134.
    int h = 2 * kSlashPad;
    for (const auto& row : rows_) h += slashRowHeight(row);
    setFixedSize(SlashMenuView::kWidth, h);
    update();
  }
  // The top and bottom of the row showing item `index`.
  std::pair<int, int> spanOf(int index) const {
    // Has to add up heights exactly as paintEvent and itemAt do, or the scroll position would miss
    // the painted row.
    int y = kSlashPad;
    for (const auto& row : rows_) {
      if (row.kind == InlineMenuRow::Kind::item && row.index == index) return {y, y + slashRowHeight(row)};
      y += slashRowHeight(row);
    }
    // No such item, as when the rows hold only a note; refresh then ends up at the top.
    return {0, 0};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto theme = kits::FwTheme::of(this);
    const auto actions = menu_.state_.actions();
    int y = kSlashPad;
    for (const auto& row : rows_) {
      const int h = slashRowHeight(row);
      // The box is inset by the padding on both sides, so the highlight of a panel 280 wide spans
      // 6 to 274.
      const QRectF box(kSlashPad, y, width() - 2 * kSlashPad, h);
      switch (row.kind) {
        case InlineMenuRow::Kind::header:
          kits::TyPaint::text(p, box.adjusted(8, 6, -8, 0), row.text, kits::TyText::captionSecondary(this));
          break;
        case InlineMenuRow::Kind::note:
          kits::TyPaint::text(p, box.adjusted(8, 7, -8, 0), row.text, kits::TyText::captionSecondary(this));
          break;
        case InlineMenuRow::Kind::item: {
          if (row.highlighted) kits::TyPaint::roundedFill(p, box, 6, theme.iconButtonHighlight);
          const QRectF icon(box.left() + 8, box.center().y() - 9, 18, 18);
          // row.index is the item's place in actions, not in rows_, which also holds headers and
          // notes.
          kits::TyPaint::icon(p, this, SlashMenuView::iconFor(actions[row.index]), icon, theme.icon);
          const QRectF text(icon.right() + 10, box.top(), box.right() - icon.right() - 18, h);
          const auto style = kits::TyText::body(this);
          kits::TyPaint::text(p, text.adjusted(0, (h - kits::TyPaint::lineHeight(style)) / 2, 0, 0), row.text, style);
          break;
        }
      }
      y += h;
    }
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // Moves within the highlighted row change nothing and are skipped.
    if (const int index = itemAt(event->position().y()); index >= 0 && index != menu_.state_.highlighted()) {
      menu_.state_.setHighlighted(index);
      // Calls rebuild and not the menu's refresh, which would also centre the row and so move the
      // list under the pointer.
      rebuild();
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const int index = itemAt(event->position().y());
    // The pick happens on release, for the item under the pointer at that moment; headers, notes
    // and padding give -1 and are ignored.
    if (event->button() == Qt::LeftButton && index >= 0 && menu_.pick_) menu_.pick_(menu_.state_.actions()[index]);
  }

 private:
  int itemAt(double y) const {
    double top = kSlashPad;
    for (const auto& row : rows_) {
      const int h = slashRowHeight(row);
      // The top edge belongs to the row and the bottom edge to the next: below a header, y = 31.5
      // is still the header and y = 32 the first item.
      if (y >= top && y < top + h) return row.kind == InlineMenuRow::Kind::item ? row.index : -1;
      top += h;
    }
    return -1;
  }

  SlashMenuView& menu_;
  std::vector<InlineMenuRow> rows_;
};

FwIcons SlashMenuView::iconFor(SlashAction action) {
  // An action added without a case here would silently get the calendar icon meant for today.
  switch (action) {
    case SlashAction::paragraph: return FwIcons::propertyText;
    case SlashAction::heading1: return FwIcons::textHeading1;
    case SlashAction::heading2: return FwIcons::textHeading2;
    case SlashAction::heading3: return FwIcons::textHeading3;
    case SlashAction::quote: return FwIcons::quote;
    case SlashAction::callout: return FwIcons::callout;
    case SlashAction::code: return FwIcons::codeBlock;
    case SlashAction::divider: return FwIcons::divider;
    case SlashAction::bulleted: return FwIcons::listBulleted;
    case SlashAction::numbered: return FwIcons::listNumbered;
    case SlashAction::todo: return FwIcons::checkSquare;
    case SlashAction::toggle: return FwIcons::toggleList;
    case SlashAction::image: return FwIcons::image;
    case SlashAction::file: return FwIcons::paperclip;
    case SlashAction::subpage: return FwIcons::subpage;
    case SlashAction::collection: return FwIcons::collection;
    case SlashAction::mention: return FwIcons::brackets;
    case SlashAction::today: break;
  }
  return FwIcons::calendarToday;
}

SlashMenuView::SlashMenuView(SlashMenuState state, std::function<void(SlashAction)> pick,
                             const QString& accessibleLabel, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), pick_(std::move(pick)) {
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(accessibleLabel);
  rows_ = new SlashMenuRowsView(*this);
  scroll_ = new QScrollArea;
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Wheel and keys scroll it; a bar would cover the rows of a 280-wide panel.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area takes ownership of the rows view, which was created without a parent.
  scroll_->setWidget(rows_);
  scroll_->viewport()->setAutoFillBackground(false);
  auto* surface = new kits::TyPopoverSurface(scroll_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(surface);
  // Needs rows_ and scroll_ in place, and gives the panel its first size.
  refresh();
}

void SlashMenuView::setQuery(const QString& query) {
  state_.setQuery(query);
  refresh();
}

void SlashMenuView::refresh() {
  // Comes first, because the height and the span below are read from the rebuilt rows.
  rows_->rebuild();
  const int h = std::min(kMaxHeight, rows_->height());
  setFixedSize(kWidth, h);
  auto [top, bottom] = rows_->spanOf(state_.highlighted());
  // Puts the row's middle at the panel's middle. With one header and 18 items, item 12 spans 416
  // to 448, so the value is 432 - 160 = 272; the first item gives 48 - 160 = -112, which the bar
  // clamps to 0.
  scroll_->verticalScrollBar()->setValue((top + bottom) / 2 - h / 2);
}

bool SlashMenuView::handleKey(const QKeyEvent& event) {
  InlineMenuKey key = InlineMenuKey::other;
  switch (event.key()) {
    case Qt::Key_Down: key = InlineMenuKey::down; break;
    case Qt::Key_Up: key = InlineMenuKey::up; break;
    // Return and the keypad's Enter are separate keys in Qt and both pick.
    case Qt::Key_Return:
    case Qt::Key_Enter: key = InlineMenuKey::enter; break;
    default: break;
  }
  const bool handled = state_.handleKey(key, [this](SlashAction action) {
    if (pick_) pick_(action);
  });
  // Enter has already run the pick callback and needs no new rows; the other handled keys may have
  // moved the highlight.
  if (handled && key != InlineMenuKey::enter) refresh();
  return handled;
}

}  // namespace vellumo
