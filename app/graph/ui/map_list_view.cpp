/*
 * Draws the list model in a scroll area and turns mouse, keyboard and assistive input into cursor
 * moves, expansion and page opening. MapListRows paints the rows and takes the mouse, while
 * MapListView owns the model, the focus and the keys. Whatever can change the number of rows must
 * be followed by layoutRows(), because the painted widget has a fixed height taken from the model.
 * Opening goes through openRow() as the last step of a handler, since the callback may replace the
 * screen that holds the list.
 */
#include "graph/ui/map_list_view.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "editor/ui/page_icon_painter.h"
#include "graph/ui/map_list_accessible.h"
#include "graph/ui/map_scroll_area.h"
#include "graph/ui/map_texts.h"
#include "kits/fenwyk/fw_icons.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_text.h"
#include "pages/ui/page_row_icon.h"

namespace vellumo {
namespace {
constexpr int kChildIndent = 28;
constexpr int kRowPadding = 12;
// Sets both the space kept free of text and the area that takes clicks, so painting and
// mousePressEvent() must go on using the same value.
constexpr int kChevronSize = 28;
constexpr double kRowRadius = 6;

bool primaryHeld(Qt::KeyboardModifiers modifiers) {
#ifdef Q_OS_MACOS
  return modifiers & Qt::MetaModifier;
#else
  return modifiers & Qt::ControlModifier;
#endif
}

// The icon painter wants a Page, so one is filled with just the fields the graph node has to
// offer; the rest keep their defaults.
Page pageOf(const GraphPage& node) {
  Page page;
  page.uid = node.uid;
  page.title = node.title;
  page.icon = node.icon;
  page.kind = node.kind == GraphNodeKind::collection ? PageKind::collection : PageKind::page;
  return page;
}
}  // namespace

// The painted rows.
class MapListRows final : public QWidget {
 public:
  explicit MapListRows(MapListView& list, QWidget* parent) : QWidget(parent), list_(list) {
    setObjectName(QLatin1String(kMapListRowsName));
    // Without tracking, Qt sends move events only while a button is held, and the hover highlight
    // would not follow the pointer.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
  }
  QSize sizeHint() const override { return {MapListView::kMaxWidth, list_.model_.contentHeight()}; }
  // Returns -1 in the insets above the first row and below the last, and on an empty list. The
  // rows' own extents leave no gaps between them.
  int rowAt(int y) const {
    const auto& rows = list_.model_.rows();
    for (int i = 0; i < int(rows.size()); ++i) {
      const int top = list_.model_.rowTop(i);
      if (y >= top && y < top + list_.model_.rowHeight(i)) return i;
    }
    return -1;
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const kits::FwTheme theme = kits::FwTheme::of(this);
    const MapCatalogues texts = MapCatalogues::of(this);
    const MapListModel& model = list_.model_;
    const auto& rows = model.rows();
    const QFont titleFont = kits::TyText::body(this).font();
    const QFont countFont = kits::TyText::captionSecondary(this).font();
    const QFontMetrics titleMetrics(titleFont);
    const bool focused = list_.hasFocus();
    for (int i = 0; i < int(rows.size()); ++i) {
      const int top = model.rowTop(i), height = model.rowHeight(i);
      const QRect box(0, top, width(), height);
      // Rows outside the area to repaint are skipped before their text is measured and drawn.
      if (!box.intersects(event->rect())) continue;
      const MapListRow& row = rows[std::size_t(i)];
      const GraphPage& page = model.data()->nodes[std::size_t(row.node)].page;
      // The cursor is marked only while the list has focus, and this mark wins over the hover one
      // on the same row.
      if (i == model.cursor() && focused) {
        painter.setPen(QPen(theme.accent.toQColor(), 1.5));
        painter.setBrush(theme.accent.withAlpha(0.14).toQColor());
        painter.drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), kRowRadius, kRowRadius);
      } else if (i == hovered_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.iconButtonOverlay.toQColor());
        painter.drawRoundedRect(QRectF(box), kRowRadius, kRowRadius);
      }
      // The text follows the icon: on a top row it starts at 12 + 18 + 10 = 40, on a child row at
      // 12 + 28 + 14 + 10 = 64.
      int x = kRowPadding + (row.parent ? kChildIndent : 0);
      const int iconSize = row.parent ? 14 : 18;
      PageRowIcon::paint(painter, QRectF(x, top + (height - iconSize) / 2.0, iconSize, iconSize), pageOf(page),
                         theme.icon.toQColor());
      x += iconSize + 10;
      const int count = int(model.neighbours(row.node).size());
      // Room for the chevron is kept only where one is drawn. At a width of 600 the text of such a
      // row ends at 600 - 12 - 32 = 556, and that of other rows at 588.
      const int right = width() - kRowPadding - (!row.parent && count > 0 ? kChevronSize + 4 : 0);
      const QString title = titleMetrics.elidedText(mapPageTitle(texts.core, page.title), Qt::ElideRight, right - x);
      painter.setFont(titleFont);
      painter.setPen(theme.text.toQColor());
      if (row.parent) {
        painter.drawText(QRect(x, top, right - x, height), Qt::AlignVCenter | Qt::AlignLeft, title);
        // A child row has one centred line, without a count or a chevron.
        continue;
      }
      painter.drawText(QRect(x, top + 4, right - x, height / 2), Qt::AlignBottom | Qt::AlignLeft, title);
      painter.setFont(countFont);
      painter.setPen(theme.textSecondary.toQColor());
      painter.drawText(QRect(x, top + height / 2, right - x, height / 2 - 4), Qt::AlignTop | Qt::AlignLeft,
                       texts.app.mapListConnectionCount(count));
      if (count > 0) {
        const QRectF chevron(width() - kRowPadding - kChevronSize, top + (height - kChevronSize) / 2.0, kChevronSize,
                             kChevronSize);
        const kits::FwIcons icon = model.expanded(row.node) ? kits::FwIcons::chevronUp : kits::FwIcons::chevronDown;
        // The icon is drawn 6 pixels inside its 28-pixel square, so the clickable area is larger
        // than the picture.
        PageIconPainter::paint(painter, chevron.adjusted(6, 6, -6, -6), QString(), icon, theme.icon.toQColor());
      }
    }
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    const int row = rowAt(int(event->position().y()));
    // Repaints only when the pointer crosses into another row, not at each move.
    if (row != hovered_) {
      hovered_ = row;
      update();
    }
  }
  void leaveEvent(QEvent*) override {
    hovered_ = -1;
    update();
  }
  void mousePressEvent(QMouseEvent* event) override {
    const int row = rowAt(int(event->position().y()));
    if (row < 0) return;
    const MapListRow& r = list_.model_.rows()[std::size_t(row)];
    // The zone runs from the chevron's left edge to the widget's right edge, padding included,
    // over the full row height: at a width of 600, from x = 560 on.
    const bool onChevron = !r.parent && !list_.model_.neighbours(r.node).empty() &&
                           event->position().x() >= width() - kRowPadding - kChevronSize;
    // The cursor moves whichever button was pressed; only the left and middle buttons go on to
    // open the page.
    list_.model_.setCursor(row);
    list_.setFocus(Qt::MouseFocusReason);
    if (onChevron && event->button() == Qt::LeftButton) {
      list_.model_.toggle(r.node);
      // Expanding changes the content's height, so a repaint alone would not do. The page isn't
      // opened by a press on the chevron.
      list_.layoutRows();
      return;
    }
    update();
    // Last: opening in this tab replaces the screen this list is part of.
    if (event->button() == Qt::MiddleButton) {
      list_.openRow(row, true);
    } else if (event->button() == Qt::LeftButton) {
      list_.openRow(row, primaryHeld(event->modifiers()));
    }
  }

 private:
  MapListView& list_;
  int hovered_ = -1;
};

MapListView::MapListView(Open open, QWidget* parent) : QScrollArea(parent), open_(std::move(open)) {
  setObjectName(QStringLiteral("map-list-view"));
  // Comes before the rows widget is made, so the factory is in place when Qt is first asked for
  // that widget's interface.
  enableMapListAccessibility();
  dressMapScrollArea(*this);
  setFocusPolicy(Qt::StrongFocus);
  const MapCatalogues texts = MapCatalogues::of(parent);
  setAccessibleName(texts.app.viewAsList());
  setAccessibleDescription(texts.app.mapListKeyboardHint());
  content_ = new QWidget;
  content_->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(content_);
  column->setSpacing(8);
  noticeColumn_ = new QWidget(content_);
  auto* notices = new QVBoxLayout(noticeColumn_);
  notices->setContentsMargins(0, 0, 0, 0);
  noticeColumn_->hide();
  column->addWidget(noticeColumn_);
  rows_ = new MapListRows(*this, content_);
  column->addWidget(rows_);
  column->addStretch(1);
  placeMapContent(*this, content_);
  layoutRows();
  // Focus is taken on the next turn of the event loop, after the caller has had the chance to
  // place and show the list. With this as the context, the call is dropped if the list is
  // destroyed first.
  QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

void MapListView::setData(SharedGraphData graph) {
  // Being given the graph it already holds changes nothing, so expansion, cursor and scroll
  // position survive repeated updates. A different graph resets all three.
  if (graph == model_.data()) return;
  model_.setData(std::move(graph));
  layoutRows();
  verticalScrollBar()->setValue(0);
}

// Replaces the notices above the rows. The layout makes the widgets children of noticeColumn_, and
// the next call deletes them, so the caller must hand over new ones each time.
void MapListView::setNotices(std::vector<QWidget*> notices) {
  auto* layout = noticeColumn_->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    // Taking an item out of a layout frees neither the item nor its widget, so both are dealt with
    // here. The widget goes later, in case the call comes from one of its own handlers.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  for (QWidget* notice : notices) layout->addWidget(notice);
  restyleLabelsUnder(*noticeColumn_);
  noticeColumn_->setVisible(!notices.empty());
}

// Fits the content to the viewport and the model. Space beyond kMaxWidth is split between the two
// sides, which centres the column, and the margin never falls below kMinMargin.
void MapListView::layoutRows() {
  const int margin = std::max(kMinMargin, (viewport()->width() - kMaxWidth) / 2);
  content_->layout()->setContentsMargins(margin, 0, margin, 0);
  rows_->setFixedHeight(model_.contentHeight());
  rows_->update();
}

void MapListView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  layoutRows();
}

void MapListView::focusInEvent(QFocusEvent* event) {
  QScrollArea::focusInEvent(event);
  // The cursor's highlight depends on the list's focus but is painted by a child widget, which
  // would not repaint by itself. The same holds when focus leaves.
  rows_->update();
}

void MapListView::focusOutEvent(QFocusEvent* event) {
  QScrollArea::focusOutEvent(event);
  rows_->update();
}

// An index out of range or an unset callback makes this do nothing. The row is turned into its
// node and then into the page's uid; for a child row that is the neighbour's page, not the
// parent's.
void MapListView::openRow(int row, bool newTab) {
  const auto& rows = model_.rows();
  if (row < 0 || std::size_t(row) >= rows.size() || !open_) return;
  open_(model_.data()->nodes[std::size_t(rows[std::size_t(row)].node)].page.uid, newTab);
}

// The press of assistive technology: it moves the cursor as a click would, then opens the page
// without asking for a new tab.
void MapListView::activateRow(int row) {
  if (row < 0 || std::size_t(row) >= model_.rows().size()) return;
  model_.setCursor(row);
  rows_->update();
  openRow(row, false);
}

void MapListView::revealCursor() {
  // The model counts from the top of the rows widget, whereas the scroll bar counts from the top
  // of the content. The notices lie between the two, so their height has to be added.
  const int offset = rows_->y();
  const int top = offset + model_.rowTop(model_.cursor());
  const int next = MapListModel::scrollToShow(top, model_.rowHeight(model_.cursor()), verticalScrollBar()->value(),
                                              viewport()->height());
  verticalScrollBar()->setValue(next);
}

void MapListView::keyPressEvent(QKeyEvent* event) {
  std::optional<MapListKey> key;
  switch (event->key()) {
    case Qt::Key_Down: key = MapListKey::down; break;
    case Qt::Key_Up: key = MapListKey::up; break;
    case Qt::Key_Home: key = MapListKey::home; break;
    case Qt::Key_End: key = MapListKey::end; break;
    case Qt::Key_Left: key = MapListKey::left; break;
    case Qt::Key_Right: key = MapListKey::right; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key = MapListKey::enter; break;
    default: break;
  }
  std::optional<int> open;
  // Keys the model doesn't take go to the scroll area, which handles its own scrolling keys.
  if (!key || !model_.press(*key, &open)) {
    QScrollArea::keyPressEvent(event);
    return;
  }
  event->accept();
  if (open) {
    // The cursor row is what opens; the node in open only tells that Enter was pressed. Nothing
    // may touch the list after this call.
    openRow(model_.cursor(), primaryHeld(event->modifiers()));
    return;
  }
  // Left and Right may have added or removed rows, so the height is set before the cursor's row is
  // brought into view.
  layoutRows();
  revealCursor();
  if (QAccessible::isActive()) {
    QAccessibleEvent moved(rows_, QAccessible::Focus);
    // Qt can't know about a cursor inside a painted widget, so the move is announced here. The
    // child number is the row index, the same one RowsAccessible::child() takes.
    moved.setChild(model_.cursor());
    QAccessible::updateAccessibility(&moved);
  }
}

}  // namespace vellumo
