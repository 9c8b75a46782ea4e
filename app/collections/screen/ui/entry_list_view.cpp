/*
 * Shows a collection view's entries as a scrolling list and lets the user open, reorder and act on
 * them. setState leads to rebuild, which computes the rows and their tops, and then to layoutRows,
 * which fills a pool of row widgets for the visible part; scrolling and resizing repeat only
 * layoutRows. The rows report their mouse events here: a left press starts a Drag that stays a
 * click until the pointer has moved far enough. The state is held by address, so it must stay
 * alive and in place until the next setState.
 */
#include "collections/screen/ui/entry_list_view.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

#include "collections/screen/list_rules.h"
#include "collections/screen/number_input.h"
#include "collections/screen/ui/entry_cell_view.h"
#include "collections/screen/ui/entry_list_row.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "pages/ui/page_row_icon.h"
#include "platform/timer_source.h"

namespace vellumo {

using kits::FwTheme;
using kits::TyMenuEntry;
using kits::TyMenuItem;

namespace {


// The card that follows the pointer while an entry is dragged.
class DragCard final : public QWidget {
 public:
  DragCard(QString title, QString icon, QWidget* parent) : QWidget(parent), title_(std::move(title)), icon_(std::move(icon)) {
    // The card lies under the pointer, so it must let mouse events through.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(320, 44);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const FwTheme theme = FwTheme::of(this);
    p.setPen(QPen(theme.outline.toQColor(), 1));
    p.setBrush(theme.surface.toQColor());
    // The half-point inset centres the 1-point outline on whole pixels, which keeps it sharp.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    Page page;
    if (!icon_.isEmpty()) page.icon = icon_.toStdString();
    PageRowIcon::paint(p, QRectF(10, 12, 20, 20), page, theme.icon.toQColor());
    const QFont font = kits::TyText::body(this).font();
    p.setFont(font);
    p.setPen(theme.text.toQColor());
    // 38 is a margin of 10, the icon's 20 and a gap of 8. Taking off 48 leaves another 10 at the
    // right: 272 of the card's 320.
    p.drawText(QRectF(38, 0, width() - 48, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(title_, Qt::ElideRight, width() - 48));
  }

 private:
  QString title_, icon_;
};

}  // namespace

EntryListView::EntryListView(EntryViewRules rules, EntryListTexts texts, TimerSource& timers, QWidget* parent)
    : QAbstractScrollArea(parent), rules_(std::move(rules)), texts_(std::move(texts)), timers_(timers) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  // The footer is a child of the viewport, and layoutRows moves it along with the content.
  footer_ = new QWidget(viewport());
  auto* row = new QHBoxLayout(footer_);
  row->setContentsMargins(0, 8, 0, 16);
  newEntry_ = new kits::TyButton(texts_.newEntry, kits::TyButtonKind::text, footer_);
  newEntry_->setIcon(kits::FwIcons::plus);
  newEntry_->setObjectName(QStringLiteral("entry-list-new-entry"));
  // Reads actions_ when pressed, so a later setState needs no new wiring.
  newEntry_->setOnPressed([this] {
    if (actions_.newEntry) actions_.newEntry();
  });
  row->addWidget(newEntry_);
  row->addStretch(1);
  count_ = new QLabel(footer_);
  count_->setObjectName(QStringLiteral("entry-list-count"));
  row->addWidget(count_);
}

EntryListView::~EntryListView() {
  // The auto-scroll callback is bound through scope_. The scope and the timer both end here, while
  // the members the callback uses still exist.
  scope_.end();
  tick_.reset();
}

void EntryListView::setState(const CollectionViewState& state, const CollectionView& view, EntryActions actions) {
  state_ = &state;
  view_ = view;
  actions_ = std::move(actions);
  // A drag can't be completed without a move action, so it is cancelled without a drop. Otherwise
  // it goes on across the new state, because it remembers the entry's uid and not its index.
  if (!actions_.move && drag_) endDrag(false);
  rebuild();
}

// The gap counts as part of the row, so consecutive tops differ by exactly this height.
double EntryListView::rowHeight(int index) const {
  return rows_[std::size_t(index)].isHeader() ? kGroupGap + kGroupHeight : kRowHeight + kRowGap;
}

void EntryListView::rebuild() {
  const auto& result = *state_->result;
  properties_ = rules_.visibleProperties(view_.config, state_->schema.properties());
  rows_ = rules_.rows(result.entries, result.groups, state_->collapsedGroups);
  // One more top than rows: the extra one is the end of the last row, where the footer begins.
  // With no rows it is simply the edge padding.
  tops_.assign(rows_.size() + 1, kEdgePadding);
  for (std::size_t i = 0; i < rows_.size(); ++i) tops_[i + 1] = tops_[i] + rowHeight(int(i));
  newEntry_->setVisible(bool(actions_.newEntry));
  count_->setText(texts_.entryCount(int(result.entries.size())));
  count_->setFont(kits::TyText::captionSecondary(count_).font());
  QPalette palette = count_->palette();
  palette.setColor(QPalette::WindowText, kits::TyText::captionSecondary(count_).color.toQColor());
  count_->setPalette(palette);
  setAccessibleName(QString::fromStdString(view_.name));
  layoutRows();
}

// Finds the last row whose top is at or above the position. With tops 8, 48 and 88 for two rows,
// 48 gives row 1, and 100 is capped to row 1 too. Positions above the first row give 0, and an
// empty list gives -1.
int EntryListView::rowAtY(double contentY) const {
  if (rows_.empty() || contentY < tops_.front()) return rows_.empty() ? -1 : 0;
  const auto it = std::upper_bound(tops_.begin(), tops_.end(), contentY);
  return std::min(int(it - tops_.begin()) - 1, int(rows_.size()) - 1);
}

// Gives each visible row a widget from the pool and hides the rest. Pointer moves, scrolling and
// state changes all end up here, so it reads everything afresh from rows_, drag_ and indicator_.
void EntryListView::layoutRows() {
  const double total = tops_.back() + kFooterHeight + kEdgePadding;
  const int viewHeight = viewport()->height();
  verticalScrollBar()->setPageStep(viewHeight);
  verticalScrollBar()->setSingleStep(int(kRowHeight));
  // A content height of 1000.4 in a view of 600 gives a maximum of 401, rounded up so that the end
  // can be reached.
  verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(total)) - viewHeight));
  // Read after setRange, which may have pulled the value back into a shorter range.
  const double offset = verticalScrollBar()->value();
  const double width = viewport()->width() - 2 * kPadding;

  const int first = rowAtY(offset);
  int last = first < 0 ? -1 : rowAtY(offset + viewHeight);
  const int needed = first < 0 ? 0 : last - first + 1;
  // The pool only grows; widgets not needed now are hidden and used again later.
  while (int(pool_.size()) < needed) {
    auto* row = new EntryListRow(this, viewport());
    pool_.push_back(row);
  }
  for (std::size_t slot = 0; slot < pool_.size(); ++slot) {
    EntryListRow* widget = pool_[slot];
    // Slots are tied to the first visible row: when that is row 10, slot 3 shows row 13.
    const int index = first + int(slot);
    if (first < 0 || index > last) {
      widget->hide();
      continue;
    }
    const ShownRow& row = rows_[std::size_t(index)];
    EntryListRowLook look;
    QString name, key;
    if (row.isHeader()) {
      look.header = true;
      const QString label = groupLabel(state_->schema, view_.config, row.group->key, texts_.words, texts_.emptyValue);
      look.title = label;
      look.collapsed = row.collapsed;
      look.count = int(row.group->entries.size());
      name = texts_.groupLabel(label, look.count);
      key = QStringLiteral("entry-list-group-") + QString::fromStdString(row.group->key);
    } else {
      const ViewEntry& entry = *row.entry;
      look.title = entryDisplayTitle(entry, texts_.untitled);
      // Kept apart from the title, which may already hold the untitled text and would no longer
      // look blank.
      look.blankTitle = isBlankText(entry.title);
      const auto page = state_->result->pages.find(entry.uid);
      if (page != state_->result->pages.end() && page->second.icon) {
        look.pageIcon = QString::fromStdString(*page->second.icon);
      }
      name = look.title;
      for (const auto& property : previewProperties(entry, properties_, state_->schema)) {
        // An entry may have no value for a property; rules_.valueText then gets nullopt.
        const auto found = entry.values.find(property.uid);
        const std::optional<PropertyValue> value =
            found == entry.values.end() ? std::nullopt : std::optional<PropertyValue>(found->second);
        const QString text = QString::fromStdString(
            rules_.valueText(property, value, state_->schema, entry, texts_.locale, texts_.words));
        look.previews.push_back(text);
        const QString propertyLabel =
            isBlankText(property.name) ? texts_.typeName(property.propertyType()) : QString::fromStdString(property.name);
        // Builds a name such as "Plan, Status: Done". It includes the previews that the row later
        // finds no room to paint.
        name += QStringLiteral(", ") + propertyLabel + QStringLiteral(": ") + text;
      }
      // Matched by uid, so the faded look follows the entry when scrolling hands it to another
      // widget.
      look.dragged = drag_ && drag_->active && drag_->uid == entry.uid;
      if (indicator_ && indicator_->entryUid == entry.uid) look.dropLineTop = indicator_->before;
      key = QStringLiteral("entry-list-row-") + QString::fromStdString(entry.uid);
    }
    const double top = rowTop(index) - offset;
    widget->setGeometry(int(kPadding), int(std::round(top)), int(width),
                        int(row.isHeader() ? kGroupGap + kGroupHeight : kRowHeight + kRowGap));
    widget->present(index, std::move(look), name, key);
    widget->show();
  }
  footer_->setGeometry(int(kPadding), int(std::round(tops_.back() - offset)), int(width), int(kFooterHeight));
  // The footer is hidden while its top is below the visible part.
  footer_->setVisible(tops_.back() - offset < viewHeight);
}

EntryListRow* EntryListView::rowWidget(int index) const {
  for (auto* row : pool_) {
    // A hidden pool widget keeps its last index, so the index alone could match a row that is no
    // longer shown.
    if (row->isVisible() && row->index() == index) return row;
  }
  return nullptr;
}

void EntryListView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Qt can resize the view before the first setState, when there is nothing to lay out.
  if (state_) layoutRows();
}

void EntryListView::scrollContentsBy(int, int) {
  // Scrolling refills and places the pooled rows instead of shifting the viewport's contents.
  if (state_) layoutRows();
}

// The constructor turned off the viewport's own background fill, so it is painted here.
void EntryListView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), FwTheme::of(this).background.toQColor());
}

bool EntryListView::viewportEvent(QEvent* event) {
  // Swallows the wheel during an active drag, which leaves scrolling to autoScrollTick.
  if (event->type() == QEvent::Wheel && drag_ && drag_->active) return true;
  return QAbstractScrollArea::viewportEvent(event);
}

void EntryListView::rowPressed(int index, QMouseEvent* event) {
  if (index < 0 || index >= int(rows_.size())) return;
  const ShownRow& row = rows_[std::size_t(index)];
  if (row.isHeader()) return;
  // The second test requires that no other button is held.
  if (event->button() == Qt::MiddleButton && event->buttons() == Qt::MiddleButton) {
    if (actions_.openInNewTab) actions_.openInNewTab(row.entry->uid);
    return;
  }
  if (event->button() == Qt::RightButton) {
    const auto page = state_->result->pages.find(row.entry->uid);
    if (page == state_->result->pages.end() || !actions_.menuItems) return;
    // The move items are passed as the extra entries that follow the page's own menu.
    kits::TyContextMenu::show(this, actions_.menuItems(page->second, moveMenuItems(index)),
                              event->globalPosition().toPoint());
    return;
  }
  if (event->button() == Qt::LeftButton) {
    // Nothing opens yet: the release decides between a click and a drop. The uid and group key are
    // copied, so they stay valid when the rows are rebuilt.
    drag_ = Drag{row.entry->uid, row.groupKey(), event->globalPosition().toPoint(), false};
  }
}

// The index is ignored because it names the pressed widget's row; updateDrag finds the row under
// the pointer from its position.
void EntryListView::rowMoved(int, QMouseEvent* event) {
  if (!drag_ || !(event->buttons() & Qt::LeftButton)) return;
  const QPoint global = event->globalPosition().toPoint();
  if (!drag_->active) {
    if (!actions_.move || actions_.readOnly) return;
    // Only the vertical distance counts: with a start distance of 10, moving 9 down or 50 sideways
    // is still a click.
    if (std::abs(global.y() - drag_->pressGlobal.y()) < QApplication::startDragDistance()) return;
    drag_->active = true;
    // Laid out again so that the dragged row is drawn faded.
    layoutRows();
  }
  updateDrag(global);
}

void EntryListView::rowReleased(int index, QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !drag_) return;
  if (drag_->active) {
    endDrag(true);
    return;
  }
  const std::string uid = drag_->uid;
  drag_.reset();
  if (index < 0 || index >= int(rows_.size()) || rows_[std::size_t(index)].isHeader()) return;
  // Either source is enough: the event knows the keys at the release, the query those held now.
  if (isMetaOrControlPressed() || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
    if (actions_.openInNewTab) actions_.openInNewTab(uid);
  } else if (actions_.open) {
    actions_.open(uid);
  }
}

// The card is made on the first active move and then only moved. If the entry is no longer among
// the rows, the card has no title.
void EntryListView::showFeedback(QPoint global) {
  if (!feedback_) {
    const ViewEntry* entry = nullptr;
    for (const auto& row : rows_) {
      if (!row.isHeader() && row.entry->uid == drag_->uid) entry = row.entry;
    }
    QString icon;
    if (entry) {
      const auto page = state_->result->pages.find(entry->uid);
      if (page != state_->result->pages.end() && page->second.icon) icon = QString::fromStdString(*page->second.icon);
    }
    feedback_ = new DragCard(entry ? entryDisplayTitle(*entry, texts_.untitled) : QString(), icon, viewport());
    feedback_->setObjectName(QStringLiteral("entry-list-drag-feedback"));
  }
  // Vertical only: the card's corner follows the pointer's height and keeps
  // the horizontal place where the drag began.
  const QPoint local = viewport()->mapFromGlobal(global);
  feedback_->move(viewport()->mapFromGlobal(drag_->pressGlobal).x(), local.y());
  feedback_->show();
  // Raised on every move, because row widgets added to the pool meanwhile would lie above it.
  feedback_->raise();
}

void EntryListView::updateDrag(QPoint global) {
  showFeedback(global);
  const QPoint local = viewport()->mapFromGlobal(global);
  // Adding the scroll offset turns a viewport position into one comparable with tops_.
  const double contentY = local.y() + verticalScrollBar()->value();
  std::optional<DropIndicator> next;
  const int index = rowAtY(contentY);
  if (index >= 0 && !rows_[std::size_t(index)].isHeader()) {
    const ShownRow& row = rows_[std::size_t(index)];
    // The dragged entry itself, headers and rows of other groups give no drop line, and releasing
    // there moves nothing.
    if (row.entry->uid != drag_->uid && row.groupKey() == drag_->groupKey) {
      // The upper half means before, the rest after: in a row 40 high, 10 below its top is before
      // and 25 is after.
      next = DropIndicator{row.entry->uid, contentY - rowTop(index) < kRowHeight / 2};
    }
  }
  if (next != indicator_) {
    indicator_ = next;
    layoutRows();
  }
  setSpeed(autoScrollSpeed(local.y(), 0, viewport()->height()));
}

// Clears the drag state first, then lays out the rows without fade or line, and calls move last. A
// setState made from inside move therefore finds no drag in progress.
void EntryListView::endDrag(bool drop) {
  setSpeed(0);
  const auto indicator = std::exchange(indicator_, std::nullopt);
  const std::string uid = drag_ ? drag_->uid : std::string();
  drag_.reset();
  if (feedback_) {
    feedback_->deleteLater();
    feedback_ = nullptr;
  }
  if (state_) layoutRows();
  if (drop && indicator && actions_.move) {
    actions_.move(uid, moveAnchor(state_->result->entries, uid, indicator->entryUid, indicator->before));
  }
}

// Zero stops the timer. Any other speed is only stored while a tick is pending, so frequent
// pointer moves neither restart nor hasten the ticks.
void EntryListView::setSpeed(double speed) {
  speed_ = speed;
  if (speed == 0) {
    tick_.reset();
    return;
  }
  if (tick_ && tick_->isActive()) return;
  tick_ = timers_.start(kAutoScrollTick, scope_.bind([this] { autoScrollTick(); }));
}

void EntryListView::autoScrollTick() {
  // Dropped first, so that setSpeed at the end starts the next tick instead of finding this one.
  tick_.reset();
  if (speed_ == 0) return;
  QScrollBar* bar = verticalScrollBar();
  // Kept within the bar's range: at 95 of at most 100, a speed of 8.6 stops at 100. setValue then
  // runs layoutRows through scrollContentsBy.
  const int next = std::clamp(int(std::lround(bar->value() + speed_)), bar->minimum(), bar->maximum());
  if (next != bar->value()) bar->setValue(next);
  setSpeed(speed_);
}

std::vector<TyMenuEntry> EntryListView::moveMenuItems(int index) const {
  if (!actions_.move || index < 0 || index >= int(rows_.size()) || rows_[std::size_t(index)].isHeader()) return {};
  const ShownRow& row = rows_[std::size_t(index)];
  // A neighbour counts only when it is an entry of the same group, so the menu, like dragging,
  // never moves an entry across groups.
  const auto neighbour = [&](int at) -> const ViewEntry* {
    if (at < 0 || at >= int(rows_.size())) return nullptr;
    const ShownRow& other = rows_[std::size_t(at)];
    if (other.isHeader() || other.groupKey() != row.groupKey()) return nullptr;
    return other.entry;
  };
  const std::string uid = row.entry->uid;
  const auto& entries = state_->result->entries;
  // The callbacks own copies of the action, the uid and the anchor, so they don't depend on the
  // rows or actions_ of the time when the menu item is chosen.
  auto move = actions_.move;
  TyMenuItem up{.label = texts_.moveUp};
  // The first entry of a group has no neighbour above, so its item is listed without an
  // onSelected; the same holds for the last one below.
  if (const ViewEntry* above = neighbour(index - 1)) {
    up.onSelected = [move, uid, anchor = moveAnchor(entries, uid, above->uid, true)] { move(uid, anchor); };
  }
  TyMenuItem down{.label = texts_.moveDown};
  if (const ViewEntry* below = neighbour(index + 1)) {
    down.onSelected = [move, uid, anchor = moveAnchor(entries, uid, below->uid, false)] { move(uid, anchor); };
  }
  return {kits::TyMenuDivider{}, up, down};
}

}  // namespace vellumo
