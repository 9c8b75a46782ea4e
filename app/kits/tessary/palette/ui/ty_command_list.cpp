/*
 * Paints the palette's groups as rows of one scroll area and turns mouse events into callbacks;
 * which entry is highlighted comes from the TyCommandHighlight passed in. rebuild() has to follow
 * a change of that state's groups, because the rows in layout_ hold indexes into them. Row
 * geometry is in content coordinates: painting subtracts the scroll offset and hit tests add it.
 * Animated fills are kept by entry id, and the groups' trailing controls are real child widgets
 * that are moved along with the scroll position.
 */
#include "kits/tessary/palette/ui/ty_command_list.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>
#include <cmath>

#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/kit_animation.h"
#include "kits/tessary/palette/ui/ty_command_list_accessible.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_keys.h"
#include "kits/tessary/ty_platform.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_interactive.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_paint.h"
#include "kits/tessary/ui/ty_scrollbar.h"

namespace vellumo::kits {
namespace {

using M = TyCommandRowMetrics;
constexpr auto kFillMs = std::chrono::milliseconds(120);
// One turn a second, over one long run (no restarts from inside a frame).
constexpr double kSpinTurns = 600;
constexpr auto kSpinRun = std::chrono::milliseconds(600'000);

// Draws runs in one line from `x`, eliding the run that overflows.
void paintRuns(QPainter& p, const QRectF& box, const TyStyledText& runs, const QFont& regular, const QFont& strong,
               const QColor& color) {
  p.setPen(color);
  double x = box.left();
  for (const auto& run : runs) {
    const QFont& font = run.strong ? strong : regular;
    const QFontMetricsF fm(font);
    const double room = box.right() - x;
    if (room <= 0) break;
    const double w = fm.horizontalAdvance(run.text);
    // The run that overflows is elided into the room left, and its background is cut to the same
    // room. In a 100-wide box, runs of 70 and 50 leave 30 for the second, and the loop ends there.
    const QString shown = w > room ? fm.elidedText(run.text, Qt::ElideRight, room) : run.text;
    if (run.background) {
      const double h = fm.height();
      p.fillRect(QRectF(x, box.center().y() - h / 2, std::min(w, room), h), *run.background);
    }
    p.setFont(font);
    p.drawText(QRectF(x, box.top(), room, box.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (w > room) break;
    x += w;
  }
}

}  // namespace

// The animated fill of one row. It is kept by id, so it belongs to the entry and not to the
// position where the entry happens to be painted.
struct TyCommandList::RowState {
  explicit RowState(QWidget* viewport) : fill(viewport) {}
  TyColorTween fill;
};

TyCommandList::TyCommandList(const TyCommandHighlight& state, Callbacks callbacks, QWidget* parent)
    : QAbstractScrollArea(parent), state_(state), callbacks_(std::move(callbacks)) {
  setObjectName(QStringLiteral("ty-command-palette-list"));
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  viewport()->setFocusPolicy(Qt::NoFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The kit's thin bar shows the position; the area's own bar stays hidden.
  new TyScrollbar(this, Qt::Vertical);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  ensureCommandListAccessibility();
}

TyCommandList::~TyCommandList() = default;

TyCommandId TyCommandList::idOf(const TyCommandRowSlot& slot) const {
  if (slot.kind == TyCommandRowKind::loadMore) return TyCommandHighlight::loadMoreId();
  if (slot.kind == TyCommandRowKind::header) return {};
  return state_.groups()[std::size_t(slot.group)].items[std::size_t(slot.item)].id;
}

bool TyCommandList::choosable(const TyCommandRowSlot& slot) const {
  // While a page is loading, the row stays visible but cannot be pressed, and it gets the plain
  // arrow cursor.
  if (slot.kind == TyCommandRowKind::loadMore) return !state_.loadingMore();
  if (slot.kind == TyCommandRowKind::header) return false;
  return state_.groups()[std::size_t(slot.group)].items[std::size_t(slot.item)].enabled;
}

// Derives everything here that depends on the groups, the fonts or the viewport size. The layout
// comes first, since the scroll range needs its height. trailing_ is replaced before the range is
// set, because clamping the scroll value can call scrollContentsBy(), which places those controls.
void TyCommandList::rebuild() {
  const QFontMetricsF body(TyText::body(this).font()), caption(TyText::captionSecondary(this).font()),
      header(TyText::bodyStrongSecondary(this).font());
  lines_ = {body.height(), caption.height(), header.height()};
  layout_ = TyCommandListLayout::compute(state_.groups(), state_.hasMore(), viewport()->width(), lines_);
  // A list of other items shows its rows as they are, the highlighted one
  // filled at once: its fill does not travel from a row of the list before.
  // The same items keep their rows' states; those of ids gone are dropped.
  std::vector<TyCommandId> ids;
  for (const auto& g : state_.groups()) {
    for (const auto& item : g.items) ids.push_back(item.id);
  }
  // The whole ordered list is compared, so reordered or appended entries also count as another
  // list and start with fresh fills.
  if (ids != shownIds_) {
    rowStates_.clear();
    shownIds_ = std::move(ids);
  }
  for (auto it = rowStates_.begin(); it != rowStates_.end();) {
    if (it->first != TyCommandHighlight::loadMoreId() && !state_.item(it->first)) it = rowStates_.erase(it);
    else ++it;
  }
  // An entry that vanished between press and release must not stay armed.
  if (pressed_ && !state_.item(*pressed_) && *pressed_ != TyCommandHighlight::loadMoreId()) pressed_.reset();
  // Trailing controls the new groups no longer pass go.
  std::vector<QPointer<QWidget>> kept;
  for (const auto& g : state_.groups()) {
    if (!g.trailing) continue;
    // Reparenting makes the viewport the owner and hides the control until placeTrailing() shows
    // it. A control already there is left alone, so an unchanged one is not reparented on every
    // rebuild.
    if (g.trailing->parentWidget() != viewport()) g.trailing->setParent(viewport());
    kept.push_back(g.trailing);
  }
  for (const auto& old : trailing_) {
    // The pointer is null when the control was deleted elsewhere. Deletion is deferred, so a
    // control whose own click led to this rebuild is not destroyed inside its handler.
    if (old && std::find(kept.begin(), kept.end(), old) == kept.end()) {
      old->hide();
      old->deleteLater();
    }
  }
  trailing_ = std::move(kept);
  syncScrollRange();
  syncSpinner();
  placeTrailing();
  viewport()->update();
}

// The animation exists only while a page is loading and motion is not reduced. Its ticks do
// nothing but request a repaint; paintLoadMore() reads the angle from it.
void TyCommandList::syncSpinner() {
  const bool spinning = state_.hasMore() && state_.loadingMore() && !FwMotion::isReducedFor(this);
  if (!spinning) {
    spin_.reset();
    return;
  }
  // A running spinner is kept across rebuilds, so typing during a load does not throw the arc back
  // to its start.
  if (spin_) return;
  spin_ = std::make_unique<KitAnimation>(TyKitTime::clock(), TyKitTime::timers());
  spin_->setOnTick([this](double) { viewport()->update(); });
  spin_->start(kSpinRun, CubicBezier::linear());
}

void TyCommandList::syncScrollRange() {
  auto* bar = verticalScrollBar();
  // Rounding up keeps the last fraction of a pixel reachable: content 812.4 high in a viewport of
  // 400 gives a maximum of 413. Content that fits gives 0.
  bar->setRange(0, std::max(0, int(std::ceil(layout_.contentHeight)) - viewport()->height()));
  bar->setPageStep(viewport()->height());
  bar->setSingleStep(20);
}

int TyCommandList::scrollOffset() const { return verticalScrollBar()->value(); }

void TyCommandList::placeTrailing() {
  const int offset = scrollOffset();
  // All are hidden first, and those with a header row are shown again below. A group without items
  // has no header row, so its control stays hidden.
  for (const auto& w : trailing_) {
    if (w) w->hide();
  }
  for (const auto& slot : layout_.rows) {
    if (slot.kind != TyCommandRowKind::header) continue;
    QWidget* w = state_.groups()[std::size_t(slot.group)].trailing;
    if (!w) continue;
    const QSize hint = w->sizeHint();
    const double right = viewport()->width() - M::kListInset - M::kHeaderRight;
    // Centres the control between the header's top and bottom padding. A slot at 100 that is 40
    // high gives 100 + 8 + 30 / 2 = 123, so a control 24 high starts at 111 before the scroll
    // offset is taken off.
    const double cy = slot.top + M::kHeaderTop + (slot.height - M::kHeaderTop - M::kHeaderBottom) / 2;
    w->setGeometry(int(right - hint.width()), int(cy - hint.height() / 2.0) - offset, hint.width(), hint.height());
    w->show();
  }
}

// The rectangle is in content coordinates, with the scroll offset not applied, and includes the
// gaps around the row's box. Disabled entries are found too; headers are skipped because they have
// no id of their own.
std::optional<QRectF> TyCommandList::rowRect(const TyCommandId& id) const {
  for (const auto& slot : layout_.rows) {
    if (slot.kind != TyCommandRowKind::header && idOf(slot) == id) {
      return QRectF(M::kListInset, slot.top, viewport()->width() - 2 * M::kListInset, slot.height);
    }
  }
  return std::nullopt;
}

void TyCommandList::reveal(const TyCommandId& id) {
  const auto r = rowRect(id);
  if (!r) return;
  auto* bar = verticalScrollBar();
  const double view = viewport()->height();
  double offset = bar->value();
  // Scrolls no further than needed. With a view of 300 at offset 0, a row from 320 to 358 moves
  // the offset to 58. The top is tested last, so a row taller than the view shows its beginning.
  if (r->bottom() > offset + view) offset = r->bottom() - view;
  if (r->top() < offset) offset = r->top();
  bar->setValue(int(std::floor(offset)));
}

void TyCommandList::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // The width changes how high the details measure and the height changes the scroll range, so the
  // whole layout is computed again.
  rebuild();
}

void TyCommandList::scrollContentsBy(int, int) {
  // Nothing is shifted by pixels: the trailing controls are placed again from the new offset and
  // the rows are repainted.
  placeTrailing();
  viewport()->update();
}

TyCommandList::RowState& TyCommandList::stateFor(const TyCommandId& id) {
  auto& slot = rowStates_[id];
  // States are made on first paint, so entries that were never scrolled into view have none.
  if (!slot) slot = std::make_unique<RowState>(viewport());
  return *slot;
}

void TyCommandList::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  p.setRenderHint(QPainter::Antialiasing);
  const int offset = scrollOffset();
  const QRect dirty = e->rect();
  // Starts at the first row that reaches into the dirty area and stops after the last, so the cost
  // follows the rows in view and not the length of the list.
  for (std::size_t i = layout_.firstRowBelow(dirty.top() + offset); i < layout_.rows.size(); ++i) {
    const auto& slot = layout_.rows[i];
    if (slot.top - offset > dirty.bottom()) break;
    const QRectF slotRect(M::kListInset, slot.top - offset, viewport()->width() - 2 * M::kListInset, slot.height);
    const QRectF box = slotRect.adjusted(0, M::kRowGap, 0, -M::kRowGap);
    switch (slot.kind) {
      case TyCommandRowKind::header: paintHeader(p, slot, slotRect); break;
      case TyCommandRowKind::entry: paintEntry(p, slot, box); break;
      case TyCommandRowKind::loadMore: paintLoadMore(p, box); break;
    }
  }
}

void TyCommandList::paintHeader(QPainter& p, const TyCommandRowSlot& slot, const QRectF& r) {
  const auto& g = state_.groups()[std::size_t(slot.group)];
  // A group with only a trailing control still has a header slot, but no text to paint in it.
  if (!g.title) return;
  const double trailing = g.trailing ? g.trailing->sizeHint().width() + 8 : 0;
  const QRectF text(r.left() + M::kHeaderLeft, r.top() + M::kHeaderTop,
                    r.width() - M::kHeaderLeft - M::kHeaderRight - trailing, r.height() - M::kHeaderTop - M::kHeaderBottom);
  TyPaint::text(p, text, *g.title, TyText::bodyStrongSecondary(this));
}

void TyCommandList::paintEntry(QPainter& p, const TyCommandRowSlot& slot, const QRectF& box) {
  const FwTheme t = FwTheme::of(this);
  const TyCommandItem& item = state_.groups()[std::size_t(slot.group)].items[std::size_t(slot.item)];
  const bool highlighted = state_.highlightedId() == item.id;
  FwColor target = FwColor::fromArgb32(0);
  // A press takes precedence over the highlight, and a disabled entry gets neither fill.
  if (item.enabled && pressed_ == item.id) target = TyColors::pressedOverlay(t);
  else if (item.enabled && highlighted) target = TyColors::accentOverlay(t);
  RowState& rs = stateFor(item.id);
  // The target is set while painting, so a change of press or highlight needs no more than a
  // repaint to start the fill moving.
  rs.fill.setTarget(target, FwMotion::duration(this, kFillMs));
  TyPaint::roundedFill(p, box, M::kRadius, rs.fill.value());

  const QRectF content = box.adjusted(M::kRowInsetX, M::kRowInsetY, -M::kRowInsetX, -M::kRowInsetY);
  const bool twoLine = item.subtitle || bool(item.details);
  // Top-aligned when there is a second line, else centred.
  const double firstLineTop = twoLine ? content.top() : content.center().y() - lines_.title / 2;
  const QRectF leading(content.left(), firstLineTop, M::kLeadingWidth, lines_.title);
  p.save();
  // The half opacity covers the leading piece or icon only; restore() ends it before the texts,
  // and also undoes painter changes made by the caller's piece.
  if (!item.enabled) p.setOpacity(0.5);
  if (item.leading) {
    item.leading.paint(p, leading, !item.enabled);
  } else if (item.icon) {
    TyPaint::icon(p, this, *item.icon, QRectF(leading.center().x() - 8, leading.center().y() - 8, 16, 16),
                  item.enabled ? t.icon : TyColors::disabledContent(t));
  }
  p.restore();

  // Trailing pieces from the right: shortcut, reason, badge.
  double right = content.right();
  const FwTextStyle caption = TyText::captionSecondary(this);
  if (item.shortcut) {
    const QString label = TyShortcutLabel::format(*item.shortcut, TyPlatform::of(this));
    const double w = TyPaint::textWidth(label, caption);
    TyPaint::text(p, QRectF(right - w, firstLineTop, w, lines_.title), label, caption, Qt::AlignRight | Qt::AlignVCenter);
    right -= w + M::kTrailingGap;
  }
  if (!item.enabled && item.disabledReason) {
    // May shrink: at most half of what is left.
    const double textLeft = content.left() + M::kLeadingWidth + M::kLeadingGap;
    // With the free edge at 552 and the text starting at 52, the reason gets at most 250, so the
    // title keeps some room.
    const double w = std::min(TyPaint::textWidth(*item.disabledReason, caption), (right - textLeft) / 2);
    TyPaint::text(p, QRectF(right - w, firstLineTop, w, lines_.title), *item.disabledReason, caption,
                  Qt::AlignRight | Qt::AlignVCenter);
    right -= w + M::kTrailingGap;
  }
  if (item.badge) {
    // A badge without a measure function is given an empty box, yet its painter still runs.
    const QSizeF size = item.badge.measure ? item.badge.measure(right - content.left()) : QSizeF(0, 0);
    item.badge.paint(p, QRectF(right - size.width(), firstLineTop + (lines_.title - size.height()) / 2, size.width(), size.height()),
                     !item.enabled);
    right -= size.width() + M::kTrailingGap;
  }

  const double x = content.left() + M::kLeadingWidth + M::kLeadingGap;
  // Wide trailing pieces can use up the row; the title then gets zero width, not a negative one.
  const double w = std::max(0.0, right - x);
  const FwTextStyle body = TyText::body(this).withColor(item.enabled ? t.text : TyColors::disabledContent(t));
  double y = firstLineTop;
  const QRectF titleBox(x, y, w, lines_.title);
  if (item.titleSpan) {
    paintRuns(p, titleBox, *item.titleSpan, body.font(), body.withWeight(600).font(), body.color.toQColor());
  } else {
    TyPaint::text(p, titleBox, item.title, body);
  }
  y += lines_.title;
  if (item.subtitle) {
    TyPaint::text(p, QRectF(x, y, w, lines_.subtitle), *item.subtitle, caption);
    y += lines_.subtitle;
  }
  // Details lie below the first line, so they run to the content's right edge and not to what the
  // trailing pieces left. This width must match the one compute() passes to measure, or the stored
  // height no longer fits.
  if (item.details) item.details.paint(p, QRectF(x, y, content.right() - x, slot.detailsHeight), !item.enabled);
}

void TyCommandList::paintLoadMore(QPainter& p, const QRectF& box) {
  const FwTheme t = FwTheme::of(this);
  const bool highlighted = state_.highlightedId() == TyCommandHighlight::loadMoreId();
  RowState& rs = stateFor(TyCommandHighlight::loadMoreId());
  // This row has no pressed colour; its fill follows the highlight alone.
  rs.fill.setTarget(highlighted ? TyColors::accentOverlay(t) : FwColor::fromArgb32(0), FwMotion::duration(this, kFillMs));
  TyPaint::roundedFill(p, box, M::kRadius, rs.fill.value());
  const QRectF leading(box.left() + M::kRowInsetX, box.top(), M::kLeadingWidth, box.height());
  const auto& texts = TessaryTexts::of(this);
  if (state_.loadingMore()) {
    // A three-quarter arc, turning; it stands still under reduced motion.
    QPen pen(t.icon.toQColor(), 1.5);
    pen.setCapStyle(Qt::RoundCap);
    p.save();
    p.translate(leading.center());
    // Only the fraction of the current turn matters: progress 0.0005 times 600 is 0.3 turns, or
    // 108 degrees.
    p.rotate(spin_ ? std::fmod(spin_->linearValue() * kSpinTurns, 1.0) * 360 : 0);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree from three o'clock, counter-clockwise, so
    // this starts at the top and runs 270 degrees clockwise.
    p.drawArc(QRectF(-6, -6, 12, 12), 90 * 16, -270 * 16);
    p.restore();
  } else {
    TyPaint::icon(p, this, FwIcons::chevronDown, QRectF(leading.center().x() - 8, leading.center().y() - 8, 16, 16), t.icon);
  }
  const double x = leading.right() + M::kLeadingGap;
  TyPaint::text(p, QRectF(x, box.top(), box.right() - M::kRowInsetX - x, box.height()),
                state_.loadingMore() ? texts.loadingMore() : texts.loadMore(), TyText::label(this));
}

int TyCommandList::rowAtViewport(QPoint pos) const { return layout_.rowAt(pos.y() + scrollOffset()); }

bool TyCommandList::viewportEvent(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    // A disabled entry's reason is its tooltip.
    const auto* help = static_cast<QHelpEvent*>(e);
    const int i = rowAtViewport(help->pos());
    if (i >= 0 && layout_.rows[std::size_t(i)].kind == TyCommandRowKind::entry) {
      const auto& slot = layout_.rows[std::size_t(i)];
      const auto& item = state_.groups()[std::size_t(slot.group)].items[std::size_t(slot.item)];
      if (!item.enabled && item.disabledReason) {
        QToolTip::showText(help->globalPos(), *item.disabledReason, viewport());
        // Every tooltip event ends here as handled; over other rows, a tooltip left from before is
        // hidden.
        return true;
      }
    }
    QToolTip::hideText();
    return true;
  }
  return QAbstractScrollArea::viewportEvent(e);
}

void TyCommandList::mouseMoveEvent(QMouseEvent* e) {
  const int i = rowAtViewport(e->position().toPoint());
  std::optional<TyCommandId> over;
  if (i >= 0 && layout_.rows[std::size_t(i)].kind != TyCommandRowKind::header) over = idOf(layout_.rows[std::size_t(i)]);
  const bool pointer = i >= 0 && over && choosable(layout_.rows[std::size_t(i)]);
  // Set before the early return below, so that the cursor follows an entry that was enabled or
  // disabled under a pointer still on the same row.
  viewport()->setCursor(pointer ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Hover is reported once per row entered. Small moves within a row therefore do not take the
  // highlight back after the arrow keys have moved it.
  if (over == hovered_) return;
  hovered_ = over;
  // Entering an enabled row highlights it; leaving keeps the highlight.
  if (over && (*over == TyCommandHighlight::loadMoreId() || choosable(layout_.rows[std::size_t(i)])) && callbacks_.onHover) {
    callbacks_.onHover(*over);
  }
}

void TyCommandList::leaveEvent(QEvent* e) {
  // Forgetting the row makes the pointer's return to it count as entering again.
  hovered_.reset();
  QAbstractScrollArea::leaveEvent(e);
}

void TyCommandList::mousePressEvent(QMouseEvent* e) {
  const int i = rowAtViewport(e->position().toPoint());
  if (i < 0 || layout_.rows[std::size_t(i)].kind == TyCommandRowKind::header) return;
  const auto& slot = layout_.rows[std::size_t(i)];
  const TyCommandId id = idOf(slot);
  const bool apple = TyPlatform::isApple(this);
  if (slot.kind == TyCommandRowKind::entry) {
    const auto& item = state_.groups()[std::size_t(slot.group)].items[std::size_t(slot.item)];
    // Tested before the button checks below, so a press that opens the menu does not also arm the
    // row. Disabled entries open their menu too.
    if (item.menuItems && isContextClick(apple, TyInteractive::pointerDownOf(e))) {
      if (callbacks_.onContextMenu) callbacks_.onContextMenu(id, e->globalPosition().toPoint());
      return;
    }
    if (e->button() == Qt::MiddleButton && item.enabled) {
      // Mouse pointers only, at once on the press.
      if (TyInteractive::pointerDownOf(e).kind == TyPointerKind::mouse && callbacks_.onChoose) callbacks_.onChoose(id, true);
      return;
    }
  }
  if (e->button() != Qt::LeftButton || !choosable(slot)) return;
  // A left press only arms the row; the choice is made on release.
  pressed_ = id;
  viewport()->update();
}

void TyCommandList::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !pressed_) return;
  // Cleared before any callback runs, since choosing may rebuild the list. The id is a copy for
  // the same reason.
  const TyCommandId id = *std::exchange(pressed_, std::nullopt);
  viewport()->update();
  const int i = rowAtViewport(e->position().toPoint());
  // The release must land on the row that was pressed, so dragging off cancels. Comparing ids and
  // not indexes still finds the entry if a rebuild moved it meanwhile.
  if (i < 0 || idOf(layout_.rows[std::size_t(i)]) != id || !choosable(layout_.rows[std::size_t(i)])) return;
  const bool alternate = Keys::isPrimary(e->modifiers(), TyPlatform::isApple(this));
  if (callbacks_.onChoose) callbacks_.onChoose(id, alternate);
}

}  // namespace vellumo::kits
