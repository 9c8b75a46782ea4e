/*
 * Paints and drives a tree whose rows are not widgets: one tall widget draws the rows that the
 * dirty area touches and maps pointer positions back to rows by arithmetic. The owner calls
 * build() with new props, which flattens the hierarchy again and drops state for items no longer
 * shown. Input does not change selection or expansion here; it goes out through callbacks, and the
 * result shows once the owner builds again. Hover and focus are held by item, not by index, so
 * they survive a rebuild that moves rows.
 */
#include "kits/tessary/tree/ui/ty_tree_view.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>

#include "log/diagnostic_log.h"
#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/frame_scheduler.h"
#include "kits/runtime/keyboard_mode.h"
#include "kits/runtime/kit_animation.h"
#include "kits/runtime/ui/global_input_handlers.h"
#include "kits/tessary/tree/ty_tree_keys.h"
#include "kits/tessary/tree/ui/ty_tree_accessible.h"
#include "kits/tessary/ty_borders.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_interaction.h"
#include "kits/tessary/ty_keys.h"
#include "kits/tessary/ty_platform.h"
#include "kits/tessary/ui/ty_interactive.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_paint.h"

namespace vellumo::kits {
namespace {

constexpr double kMarginX = 4, kMarginBottom = 1;
constexpr double kPadLeft = 4, kPadRight = 8;
constexpr double kRadius = 6;
constexpr double kMenuInset = 24;

}  // namespace

// The chevron's quarter turn, running from the last state to the new one.
struct TyTreeView::Chevron {
  Chevron() : turn(TyKitTime::clock(), TyKitTime::timers()) {}
  KitAnimation turn;
  bool expanded = false;
  // Progress is read forwards for opening and backwards for closing: at 0.25 an opening chevron
  // stands at 22.5 degrees and a closing one at 67.5.
  double angle() const { return 90 * (expanded ? turn.value() : 1 - turn.value()); }
};

TyTreeView::TyTreeView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ty-tree-view"));
  GlobalInputHandlers::ensureInstalled();
  setMouseTracking(true);
  // No focus until build() has rows to put it on.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  ensureTreeAccessibility();
  // The focus ring is painted only in keyboard mode, so a switch of mode needs a repaint.
  KeyboardMode::watch(this, [this](bool) { update(); });
  // Focus can move between widgets inside a trailing host, which this view's own focus events do
  // not report.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { onFocusChanged(now); });
}

TyTreeView::~TyTreeView() = default;

int TyTreeView::totalRows() const {
  // Summed in 64 bits, then capped so that the fixed height stays within Qt's widget limit: at 28
  // per row, 16777215 leaves room for 599186 slots. A row height of zero or less applies no cap.
  const auto all = std::int64_t(rows_.rows.size()) + leadingRows() + std::max(0, props_.pendingRows);
  const auto fits = props_.rowHeight > 0 ? std::int64_t(QWIDGETSIZE_MAX / props_.rowHeight) : all;
  return int(std::min(all, fits));
}

QSize TyTreeView::sizeHint() const { return {240, int(std::ceil(totalRows() * props_.rowHeight))}; }

void TyTreeView::build(TyTreeViewProps props) {
  props_ = std::move(props);
  setAccessibleName(props_.semanticLabel);
  // The old rows stay alive until syncChevrons has compared them with the new ones; their count
  // also sizes the new list.
  TyTreeRows before = std::move(rows_);
  rows_ = TyTreeRows::flatten(props_.source, props_.selected, focused_, before.rows.size());
  if (rows_.repeatSkipped && !repeatLogged_) {
    // Once per view: the owner's data keeps coming back the same way.
    repeatLogged_ = true;
    DiagnosticLog::warn("kits", "tree-item-repeated");
  }
  // The focused item is forgotten once it is no longer shown.
  if (focused_ && !rows_.contains(focused_)) focused_.reset();
  if (hovered_ && !rows_.contains(hovered_)) hovered_.reset();
  if (trailingFocus_ && !rows_.contains(trailingFocus_)) trailingFocus_.reset();
  syncChevrons(before);
  // An empty tree takes no focus, so Tab passes over it.
  setFocusPolicy(rows_.rows.empty() ? Qt::NoFocus : Qt::StrongFocus);
  setFixedHeight(int(std::ceil(totalRows() * props_.rowHeight)));
  // Different rows may now lie under the same slots, so the next paint must be free to report an
  // unchanged range again.
  reportedInSight_ = {-1, -1};
  syncTrailing();
  update();
}

void TyTreeView::syncChevrons(const TyTreeRows& before) {
  const bool reduced = FwMotion::isReducedFor(this);
  for (const auto& row : rows_.rows) {
    if (!row.hasChildren) continue;
    const int was = before.find(row.item);
    // A turn starts only for an item shown in both builds whose expanded flag differs. A row that
    // has just appeared is drawn at its final angle straight away.
    const bool changed = was >= 0 && before.rows[std::size_t(was)].expanded != row.expanded;
    if (!changed) continue;
    auto& chevron = chevrons_[row.item];
    if (!chevron) chevron = std::make_shared<Chevron>();
    chevron->expanded = row.expanded;
    chevron->turn.setOnTick([this](double) { update(); });
    chevron->turn.start(std::chrono::milliseconds(kChevronMs), CubicBezier::linear(), reduced);
  }
  // Without this the map would keep a tween for items that are no longer shown.
  for (auto it = fills_.begin(); it != fills_.end();) {
    if (!rows_.contains(it.key())) it = fills_.erase(it);
    else ++it;
  }
  for (auto it = chevrons_.begin(); it != chevrons_.end();) {
    // Finished turns are cleared here, at the next build. With no entry left, chevronAngle falls
    // back to the row's flag.
    if (!it.value()->turn.isRunning() || !rows_.contains(it.key())) it = chevrons_.erase(it);
    else ++it;
  }
}

double TyTreeView::chevronAngle(const TyTreeItem& item) const {
  if (const auto it = chevrons_.constFind(item); it != chevrons_.constEnd()) return it.value()->angle();
  const int i = rows_.find(item);
  return i >= 0 && rows_.rows[std::size_t(i)].expanded ? 90 : 0;
}

QRectF TyTreeView::rowBox(int index) const { return slotBox(leadingRows() + index); }

// A slot is a position in the full height, counting the pending rows before and after the built
// ones; a row's slot is its index plus leadingRows(). With three leading slots, row 2 sits in slot
// 5. The margins keep the fills of neighbouring rows apart.
QRectF TyTreeView::slotBox(int slot) const {
  return QRectF(kMarginX, slot * props_.rowHeight, width() - 2 * kMarginX, props_.rowHeight - kMarginBottom);
}

QRectF TyTreeView::chevronBox(int index) const {
  const QRectF box = rowBox(index);
  // Depth indents the chevron and what follows it, while the row's fill keeps its full width.
  const double left = box.left() + rows_.rows[std::size_t(index)].depth * kIndent + kPadLeft;
  return QRectF(left, box.top(), kChevron, box.height());
}

// Tests against whole slots, so the gap below a row's box still belongs to that row. With 30-high
// rows and two leading slots, y = 95 falls in slot 3, which is row 1. A negative y is refused
// first, because the cast truncates toward zero and would turn a small negative value into slot 0.
int TyTreeView::rowAt(QPointF p) const {
  if (props_.rowHeight <= 0 || p.y() < 0) return -1;
  const int i = int(p.y() / props_.rowHeight) - leadingRows();
  return i >= 0 && i < int(rows_.rows.size()) ? i : -1;
}

bool TyTreeView::isActive(const TyTreeItem& item) const {
  // The focused item counts only while the view has keyboard focus; the last test covers focus
  // that sits inside a row's trailing widgets.
  return hovered_ == item || (focused_ == item && hasFocus()) || trailingFocus_ == item;
}

QWidget* TyTreeView::trailingOf(const TyTreeItem& item) const { return trailing_.value(item).data(); }

void TyTreeView::syncTrailing() {
  // Hosts of rows that stopped being active go; active rows get theirs anew.
  for (auto it = trailing_.begin(); it != trailing_.end();) {
    if (!it.value() || !isActive(it.key())) {
      if (it.value()) {
        it.value()->hide();
        // Deletion is deferred because this can run while a widget inside the host is still
        // handling an event.
        it.value()->deleteLater();
      }
      it = trailing_.erase(it);
    } else {
      ++it;
    }
  }
  if (!props_.trailingBuilder) return;
  std::vector<TyTreeItem> active;
  // One item can be hovered and focused at the same time, so duplicates are filtered out before
  // hosts are made.
  for (const auto& candidate : {hovered_, focused_, trailingFocus_}) {
    if (candidate && isActive(*candidate) && std::find(active.begin(), active.end(), *candidate) == active.end()) {
      active.push_back(*candidate);
    }
  }
  for (const auto& item : active) {
    // A host that is already there is kept as it is, and the builder is not asked again for that
    // row.
    if (trailing_.contains(item)) continue;
    const int i = rows_.find(item);
    if (i < 0) continue;
    const auto widgets = props_.trailingBuilder(rows_.rows[std::size_t(i)].withActive(true));
    if (widgets.empty()) continue;
    auto* host = new QWidget(this);
    host->setObjectName(QStringLiteral("ty-tree-view-trailing"));
    host->setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The layout reparents the widgets to the host, so they are deleted with it and the builder
    // has to return new ones on every call.
    for (QWidget* w : widgets) row->addWidget(w, 0, Qt::AlignVCenter);
    trailing_.insert(item, host);
  }
  placeTrailing();
}

void TyTreeView::placeTrailing() {
  for (auto it = trailing_.cbegin(); it != trailing_.cend(); ++it) {
    QWidget* host = it.value();
    const int i = rows_.find(it.key());
    if (!host || i < 0) continue;
    const QRectF box = rowBox(i);
    const QSize hint = host->sizeHint();
    // Right-aligned inside the padding at the preferred size: a box ending at 236 and a host 48
    // wide give x = 236 - 8 - 48 = 180.
    host->setGeometry(int(box.right() - kPadRight - hint.width()), int(box.center().y() - hint.height() / 2.0),
                      hint.width(), hint.height());
    host->show();
  }
}

void TyTreeView::resizeEvent(QResizeEvent*) { placeTrailing(); }

void TyTreeView::onFocusChanged(QWidget* now) {
  std::optional<TyTreeItem> within;
  for (auto it = trailing_.cbegin(); it != trailing_.cend(); ++it) {
    // A null `now`, as when the application loses focus, leaves `within` empty and so clears the
    // trailing focus.
    if (it.value() && now && it.value()->isAncestorOf(now)) within = it.key();
  }
  if (within == trailingFocus_) return;
  trailingFocus_ = within;
  syncTrailing();
  update();
}

void TyTreeView::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const FwTheme t = FwTheme::of(this);
  const QRect dirty = e->rect();
  if (totalRows() == 0 || props_.rowHeight <= 0) return;
  // The work follows the dirty area and not the size of the tree. With 30-high rows, an area from
  // y = 60 to 149 covers slots 2 to 4.
  const int firstSlot = std::max(0, int(dirty.top() / props_.rowHeight));
  const int lastSlot = std::min(totalRows() - 1, int(dirty.bottom() / props_.rowHeight));
  const int built = int(rows_.rows.size());
  const int first = std::max(0, firstSlot - leadingRows());
  const int last = std::min(built - 1, lastSlot - leadingRows());
  // The two calls cover the slots before and after the built rows; either range may be empty, with
  // first greater than last, and then paints nothing.
  paintPending(p, firstSlot, std::min(lastSlot, leadingRows() - 1));
  paintPending(p, std::max(firstSlot, leadingRows() + built), lastSlot);
  noteRowsInSight(firstSlot, lastSlot);
  const bool ringShows = KeyboardMode::isOn() && hasFocus();
  for (int i = first; i <= last; ++i) {
    const TyTreeRow& row = rows_.rows[std::size_t(i)];
    const QRectF box = rowBox(i);
    TyPaint::roundedFill(p, box, kRadius, fillOf(row));
    const QRectF chevron = chevronBox(i);
    if (row.hasChildren) {
      p.save();
      p.translate(chevron.center());
      p.rotate(chevronAngle(row.item));
      TyPaint::icon(p, this, FwIcons::chevronRight, QRectF(-kChevron / 2, -kChevron / 2, kChevron, kChevron), t.textSecondary);
      p.restore();
    }
    double right = box.right() - kPadRight;
    // The content ends where the trailing host begins, so the row painter does not draw beneath
    // it.
    if (QWidget* host = trailingOf(row.item)) right = host->geometry().left() - kChevronGap;
    // A flat list's content starts where the chevron would.
    const double left = props_.flat ? chevron.left() : chevron.right() + kChevronGap;
    const QRectF content(left, box.top(), std::max(0.0, right - left), box.height());
    if (props_.rowPainter) {
      p.save();
      p.setClipRect(content.adjusted(0, 0, 0, 0), Qt::IntersectClip);
      props_.rowPainter(p, content, row.withActive(isActive(row.item)));
      p.restore();
    }
    if (ringShows && focused_ == row.item) TyBorders::focus(this).paint(p, box);
  }
}

void TyTreeView::paintPending(QPainter& p, int first, int last) {
  if (first > last) return;
  const FwColor bar = FwTheme::of(this).textSecondary.withAlpha(0.12);
  for (int i = first; i <= last; ++i) {
    const QRectF box = slotBox(i);
    const double left = box.left() + kPadLeft + kChevron + kChevronGap;
    // The length depends on the slot number alone, cycling through three factors, so a bar does
    // not change from one paint to the next.
    const double width = std::max(0.0, (box.width() - left) * (i % 3 == 0 ? 0.6 : i % 3 == 1 ? 0.75 : 0.5));
    TyPaint::roundedFill(p, QRectF(left, box.center().y() - 5, width, 10), 5, bar);
  }
}

void TyTreeView::noteRowsInSight(int first, int last) {
  if (!props_.onRowsInSight || std::pair(first, last) == reportedInSight_) return;
  const int builtEnd = leadingRows() + int(rows_.rows.size());
  // The margin of kRowsAhead makes the report go out before a pending slot comes into sight, which
  // gives the owner time to read more. Ranges far from pending slots are not reported.
  const bool nearStart = leadingRows() > 0 && first < leadingRows() + kRowsAhead;
  const bool nearEnd = props_.pendingRows > 0 && last >= builtEnd - kRowsAhead;
  if (!nearStart && !nearEnd) return;
  reportedInSight_ = {first, last};
  // The owner builds the view again with what it reads; a paint is no
  // place for that.
  QMetaObject::invokeMethod(
      this,
      [this, first, last] {
        // The callback is tested again because the props may have been replaced before the queued
        // call runs. As the view is the context object, the call is dropped if the view is
        // destroyed first.
        if (props_.onRowsInSight) props_.onRowsInSight(first, last);
      },
      Qt::QueuedConnection);
}

FwColor TyTreeView::fillOf(const TyTreeRow& row) {
  const FwTheme t = FwTheme::of(this);
  // Selection wins over hover, and a row with neither fades to transparent.
  const FwColor target = row.selected                ? TyColors::accentOverlay(t)
                         : hovered_ == row.item      ? TyColors::hoverOverlay(t)
                                                     : FwColor::fromArgb32(0);
  auto it = fills_.find(row.item);
  if (it == fills_.end()) {
    // A row that has no colour and is not fading gets no tween, so plain rows add nothing to the
    // map.
    if (target.a <= 0) return target;
    it = fills_.insert(row.item, std::make_shared<TyColorTween>(this));
  }
  it.value()->setTarget(target, FwMotion::duration(this, std::chrono::milliseconds(kFillMs)));
  // Taken as a value before the erase below, which can destroy the tween.
  const FwColor now = it.value()->value();
  // A row whose fill has faded out needs no tween any more.
  if (target.a <= 0 && now.a <= 0) fills_.erase(it);
  return now;
}

void TyTreeView::setFocused(const std::optional<TyTreeItem>& item) {
  if (focused_ == item) return;
  focused_ = item;
  // The flags are changed in place, so a focus move needs no new flattening.
  for (auto& row : rows_.rows) row.focused = item && row.item == *item;
  syncTrailing();
  update();
}

void TyTreeView::tapActivation(int index, bool forced, Qt::KeyboardModifiers modifiers) {
  if (index < 0 || index >= int(rows_.rows.size())) return;
  // The item is copied because a rebuild from inside the callback replaces the rows it would
  // otherwise refer to.
  const TyTreeItem item = rows_.rows[std::size_t(index)].item;
  setFocused(item);
  setFocus(Qt::MouseFocusReason);
  const bool primary = Keys::isPrimary(modifiers, TyPlatform::isApple(this));
  // A copy: the owner may build the view again from inside the call.
  const auto action = forced || primary ? props_.onSecondaryActivate : props_.onActivate;
  if (action) action(item);
}

void TyTreeView::activateRow(int index) { tapActivation(index, false, {}); }

void TyTreeView::toggleRow(int index) {
  if (index < 0 || index >= int(rows_.rows.size()) || !props_.onExpansionChanged) return;
  const TyTreeRow& row = rows_.rows[std::size_t(index)];
  if (row.hasChildren) props_.onExpansionChanged(row.item, !row.expanded);
}

QString TyTreeView::rowLabel(int index) const {
  if (index < 0 || index >= int(rows_.rows.size())) return {};
  const TyTreeRow& row = rows_.rows[std::size_t(index)];
  // Without a label callback the item's own string serves as the name.
  return props_.rowLabel ? props_.rowLabel(row) : row.item;
}

void TyTreeView::mouseMoveEvent(QMouseEvent* e) {
  const int i = rowAt(e->position());
  const std::optional<TyTreeItem> over = i >= 0 ? std::optional(rows_.rows[std::size_t(i)].item) : std::nullopt;
  // Movement within one row stops here, so trailing widgets and painting are renewed only when the
  // row under the pointer changes.
  if (over == hovered_) return;
  hovered_ = over;
  syncTrailing();
  update();
}

void TyTreeView::leaveEvent(QEvent*) {
  if (!hovered_) return;
  hovered_.reset();
  syncTrailing();
  update();
}

void TyTreeView::mousePressEvent(QMouseEvent* e) {
  const int i = rowAt(e->position());
  pressedRow_ = -1;
  // buttons() lists the buttons held at this moment, so pressing a second one while the middle
  // button is down keeps the flag set.
  middleDown_ = e->buttons() & Qt::MiddleButton;
  if (i < 0) return;
  TyInteractionTracker tracker;
  tracker.setEnabled(true);
  const bool apple = TyPlatform::isApple(this);
  // The menu opens on press. pressedRow_ is still -1 here, so the release that follows does not
  // activate the row.
  if (tracker.pointerDownOpensMenu(TyInteractive::pointerDownOf(e), bool(props_.onContextMenu), apple)) {
    const TyTreeItem item = rows_.rows[std::size_t(i)].item;
    setFocused(item);
    props_.onContextMenu(item, e->globalPosition().toPoint());
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  // On Apple platforms a Control-click is a context click, never a tap.
  if (apple && Keys::isPrimary(e->modifiers(), false)) return;
  pressedRow_ = i;
  pressedChevron_ = rows_.rows[std::size_t(i)].hasChildren && chevronBox(i).contains(e->position());
}

void TyTreeView::mouseReleaseEvent(QMouseEvent* e) {
  const int i = rowAt(e->position());
  if (e->button() == Qt::MiddleButton) {
    const bool wasDown = std::exchange(middleDown_, false);
    // A middle click asks for the secondary activation whatever the modifiers, on the row under
    // the release.
    if (wasDown && i >= 0) tapActivation(i, true, e->modifiers());
    return;
  }
  middleDown_ = false;
  if (e->button() != Qt::LeftButton) return;
  const int pressed = std::exchange(pressedRow_, -1);
  // Releasing on another row cancels the click. A press that began on the chevron but ends
  // elsewhere in the same row counts as a plain tap below.
  if (pressed < 0 || pressed != i) return;
  const TyTreeRow& row = rows_.rows[std::size_t(i)];
  if (pressedChevron_ && chevronBox(i).contains(e->position())) {
    // The chevron toggles without activating the row.
    if (props_.onExpansionChanged) props_.onExpansionChanged(row.item, !row.expanded);
    return;
  }
  tapActivation(i, false, e->modifiers());
}

void TyTreeView::focusInEvent(QFocusEvent* e) {
  // Tab lands on the tab stop's row.
  if (!focused_ || !rows_.contains(focused_)) focused_ = tabStop();
  syncTrailing();
  update();
  QWidget::focusInEvent(e);
}

// focused_ is kept, so coming back with Tab lands on the same row; the ring goes, and so do its
// trailing widgets unless the row is active for another reason.
void TyTreeView::focusOutEvent(QFocusEvent* e) {
  syncTrailing();
  update();
  QWidget::focusOutEvent(e);
}

void TyTreeView::keyPressEvent(QKeyEvent* e) {
  const int current = focused_ ? rows_.find(*focused_) : -1;
  // Without a focused row the key acts on the tab stop. With no rows at all, i is -1 and the key
  // table ignores the key.
  const int i = current >= 0 ? current : (tabStop() ? rows_.find(*tabStop()) : -1);
  const Qt::KeyboardModifiers m = e->modifiers();
  TyTreeKey key;
  key.key = e->key();
  key.repeat = e->isAutoRepeat();
  key.alt = (m & Qt::AltModifier) || Keys::isAltPressed();
  key.meta = m & Qt::MetaModifier;
  key.control = m & Qt::ControlModifier;
  key.shift = m & Qt::ShiftModifier;
  key.primary = Keys::isPrimary(m, TyPlatform::isApple(this));
  // The table ignores an index outside the rows, so for the other effects i is valid and the cases
  // below use it without a further test.
  const TyTreeKeyEffect effect = treeKeyEffect(rows_, i, key);
  switch (effect.kind) {
    case TyTreeKeyEffect::ignored:
      // An ignored key event goes on to the parent widget.
      e->ignore();
      return;
    case TyTreeKeyEffect::consumed:
      break;
    case TyTreeKeyEffect::moveFocus:
      moveFocusTo(effect.index);
      break;
    case TyTreeKeyEffect::expand:
    case TyTreeKeyEffect::collapse:
      if (props_.onExpansionChanged) {
        props_.onExpansionChanged(rows_.rows[std::size_t(i)].item, effect.kind == TyTreeKeyEffect::expand);
      }
      break;
    case TyTreeKeyEffect::activate:
    case TyTreeKeyEffect::secondaryActivate: {
      const TyTreeItem item = rows_.rows[std::size_t(i)].item;
      setFocused(item);
      const auto action = effect.kind == TyTreeKeyEffect::activate ? props_.onActivate : props_.onSecondaryActivate;
      if (action) action(item);
      break;
    }
    case TyTreeKeyEffect::contextMenu:
      if (props_.onContextMenu) {
        // A key press has no pointer position, so the menu opens at mid-height of the row, a fixed
        // inset from its left edge.
        const QRectF box = rowBox(i);
        const QPointF at(box.left() + kMenuInset, box.center().y());
        props_.onContextMenu(rows_.rows[std::size_t(i)].item, mapToGlobal(at.toPoint()));
      }
      break;
  }
  e->accept();
}

void TyTreeView::moveFocusTo(int index) {
  if (rows_.rows.empty()) return;
  index = std::clamp(index, 0, int(rows_.rows.size()) - 1);
  setFocused(rows_.rows[std::size_t(index)].item);
  scrollIntoView(index);
  // The view may be gone by the time the callback runs, hence the guarded pointer. A view that was
  // hidden meanwhile, or whose focused item a rebuild dropped, does not take focus.
  QPointer<TyTreeView> self(this);
  FrameScheduler::instance().addPostFrameCallback([self] {
    if (self && self->isVisible() && self->focused_) self->setFocus(Qt::OtherFocusReason);
  });
}

void TyTreeView::scrollIntoView(int index) {
  // The enclosing scroll view whose viewport holds this segment.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(w);
    if (!area || !area->viewport()->isAncestorOf(this)) continue;
    QScrollBar* bar = area->verticalScrollBar();
    // mapTo gives the position as scrolled now; adding the bar's value turns it into a position in
    // the content. A segment seen at -200 with the bar at 300 starts at 100.
    const double segmentTop = mapTo(area->viewport(), QPoint(0, 0)).y() + bar->value();
    const double target = treeScrollTarget(segmentTop, leadingRows() + index, props_.rowHeight, bar->value(), area->viewport()->height(),
                                           bar->minimum(), bar->maximum());
    if (int(std::round(target)) != bar->value()) bar->setValue(int(std::round(target)));
    // The search ends at the innermost matching area; scroll views further out are left where they
    // are.
    return;
  }
}

}  // namespace vellumo::kits
