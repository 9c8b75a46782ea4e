/*
 * Shows a page's headings as a narrow column of bars that unfolds into a scrollable list under the
 * pointer, and scrolls the editor to a heading that is pressed. Headings reach `entries_` through
 * `outline_`, which is filled once and then fed by block changes and by parts appended later. Each
 * move of the editor's scroll bar recomputes `activeUid_`, which picks the highlighted bar or row
 * and centres both views on it. `expanded_` decides which of the two forms is measured, painted
 * and hit-tested, so it has to be set before the widget is resized.
 */
#include "pages/ui/toc_panel.h"

#include <QAbstractTextDocumentLayout>
#include <QEnterEvent>

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "editor/ui/editor_viewport.h"
#include "editor/ui/layout_pacer.h"
#include "editor/ui/page_editor_view.h"
#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_text.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/tessary/ty_colors.h"
#include "platform/clock.h"
#include "platform/timer_source.h"

namespace vellumo {
namespace {

int barWidth(int level) { return level == 1 ? 16 : level == 2 ? 12 : 8; }

// One bar with a gap above and a gap below, so neighbouring bars stand two gaps apart.
constexpr int kPitch = TocPanel::kBarHeight + 2 * TocPanel::kBarGap;

}  // namespace

// A null clock or timer source falls back to the shared system one; both animations take the same
// pair.
TocPanel::TocPanel(EditorController& controller, PageEditorView& editor, QWidget* parent, const Clock* clock,
                   TimerSource* timers)
    : QWidget(parent),
      controller_(controller),
      editor_(editor),
      unfold_(clock != nullptr ? *clock : SystemClock::instance(), timers != nullptr ? *timers : QtTimerSource::instance()),
      scroll_(clock != nullptr ? *clock : SystemClock::instance(), timers != nullptr ? *timers : QtTimerSource::instance()) {
  unfold_.setOnTick([this](double) { update(); });
  unfold_.jumpToEnd();
  // `t` is the eased share of the way: from 100 to 500, 0.25 sets the bar to 200. Setting the bar
  // also fires `valueChanged`, so the active heading follows the scroll as it runs.
  scroll_.setOnTick([this](double t) {
    editor_.verticalScrollBar()->setValue(int(std::lround(scrollFrom_ + (scrollTo_ - scrollFrom_) * t)));
  });
  setObjectName(QStringLiteral("page-toc-lines"));
  setAccessibleName(QStringLiteral("Table of contents"));
  // Without tracking, Qt sends moves only while a button is down, and the hover fill would not
  // follow the pointer.
  setMouseTracking(true);
  // A long page still being built: its later headings come with their part.
  outline_.reset(controller_.sync().draftsFrom(0));
  entries_ = outline_.entries();
  subscription_ = controller_.changes().subscribe([this](const BlockChangeBatch& batch) { onBatch(batch); });
  appendedSubscription_ = controller_.watchAppended([this](int first) {
    if (outline_.add(controller_.sync().draftsFrom(first))) showEntries();
  });
  connect(editor_.verticalScrollBar(), &QScrollBar::valueChanged, this, &TocPanel::updateActive);
  updateActive();
}

TocPanel::~TocPanel() {
  // Both callbacks capture `this` and use the outline, so they are let go before any member is
  // destroyed.
  subscription_ = {};
  appendedSubscription_ = {};
}

void TocPanel::onBatch(const BlockChangeBatch& batch) {
  if (outline_.apply(batch)) showEntries();
}

void TocPanel::showEntries() {
  entries_ = outline_.entries();
  updateGeometry();
  adjustSize();
  update();
  // After the frame, when the edited blocks are laid out again.
  QPointer<TocPanel> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->updateActive();
  });
}

void TocPanel::updateActive() {
  std::optional<std::string> active;
  if (!entries_.empty()) {
    // Found among the laid-out blocks by halving: a hit test would walk
    // the page's blocks from the top while it is being laid out.
    const QTextDocument& document = *editor_.document();
    const qreal line = editor_.verticalScrollBar()->value() + kThreshold;
    QTextBlock atLine = LayoutPacer::firstBlockReaching(document, line);
    // A line between two blocks reads the one above.
    if (atLine.isValid() && document.documentLayout()->blockBoundingRect(atLine).top() > line &&
        atLine.previous().isValid()) {
      atLine = atLine.previous();
    }
    // No block reaches the line when it lies below the end of the text; the last block then stands
    // in.
    if (!atLine.isValid()) atLine = document.lastBlock();
    active = TocOutline::headingAtOrAbove(atLine);
    // Text above the first heading counts as belonging to it, so some entry is active whenever
    // there are entries.
    if (!active) active = entries_.front().blockUid;
  }
  // Runs on every scroll step, so it repaints only when the heading really changes.
  if (active == activeUid_) return;
  activeUid_ = active;
  update();
}

int TocPanel::rowHeight() const { return QFontMetrics(kits::FwText::body(this).font()).height() + 8; }

QSize TocPanel::sizeHint() const {
  // At least a few bars or rows, however little room the body leaves.
  if (expanded_) {
    const int natural = int(entries_.size()) * rowHeight() + 2 * kInset;
    // With no room at all the panel still asks for three rows, unless it has fewer entries than
    // that.
    const int room = std::max(available_, 3 * rowHeight() + 2 * kInset);
    return {kPanelWidth, std::min({kPanelMaxHeight, natural, room})};
  }
  const int natural = int(entries_.size()) * kPitch + 2 * kInset;
  return {barWidth(1) + 2 * kInset, std::min(natural, std::max(available_, 8 * kPitch + 2 * kInset))};
}

void TocPanel::setAvailableHeight(int height) {
  if (height == available_) return;
  available_ = height;
  updateGeometry();
}

int TocPanel::activeIndex() const {
  for (int i = 0; i < int(entries_.size()); ++i) {
    if (entries_[i].blockUid == activeUid_) return i;
  }
  // Also the answer when nothing matches or the list is empty, so it must not index `entries_`
  // unchecked.
  return 0;
}

int TocPanel::barsOffset() const {
  // The active bar in the middle of what the column shows, within its ends.
  const int shown = height() - 2 * kInset;
  const int whole = int(entries_.size()) * kPitch;
  if (whole <= shown) return 0;
  // With a pitch of 10, 40 bars and 100 pixels shown, bar 20 gives 200 + 5 - 50 = 155, bar 2
  // clamps up to 0 and bar 39 clamps down to 300. The early return above keeps the upper bound
  // positive.
  return std::clamp(activeIndex() * kPitch + kPitch / 2 - shown / 2, 0, whole - shown);
}

QRect TocPanel::barRect(int index) const { return barAt(index, barsOffset()); }

// Takes the offset from the caller so that painting many bars searches for the active entry only
// once.
QRect TocPanel::barAt(int index, int offset) const {
  const int w = barWidth(entries_[index].level);
  return QRect(width() - kInset - w, kInset + index * kPitch + kBarGap - offset, w, kBarHeight);
}

// Depends on the current height, so after a change of size it must be asked again.
int TocPanel::maxListOffset() const {
  return std::max(0, int(entries_.size()) * rowHeight() + 2 * kInset - height());
}

void TocPanel::setListOffset(int offset) {
  offset = std::clamp(offset, 0, maxListOffset());
  if (offset == listOffset_) return;
  listOffset_ = offset;
  update();
}

bool TocPanel::motionReduced() const { return reducedMotion_ || kits::FwMotion::isReduced(this); }

double TocPanel::shownShare() const {
  const double p = unfold_.value();
  return p >= 1 ? 1.0 : kUnfoldCurve.transform(p);
}

double TocPanel::opacity() const {
  const double p = unfold_.value();
  // The fade is over in the first third of the unfolding: progress 0.2 enters the curve as 0.6.
  return p >= 1 ? 1.0 : kFadeCurve.transform(std::min(3 * p, 1.0));
}

void TocPanel::setExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  hovered_ = -1;
  // The progress runs on a straight line; the two curves shape it.
  if (expanded) {
    unfold_.start(kUnfoldMs, kits::CubicBezier::linear(), motionReduced());
  } else {
    // Folding is not animated; this ends an unfolding still under way.
    unfold_.jumpToEnd();
  }
  setObjectName(expanded ? QStringLiteral("page-toc-panel") : QStringLiteral("page-toc-lines"));
  // The panel keeps its right edge where the bars were.
  const int right = geometry().right();
  resize(sizeHint());
  // `right()` is the last pixel inside, hence the 1: a right edge of 999 and a new width of 240
  // give x = 760.
  move(right - width() + 1, y());
  // Unfolded at the heading the reader is at.
  listOffset_ = 0;
  // Centres the active row, and needs the new height from the resize above. Row 20 at 30 pixels in
  // a 300 pixel view gives 600 - 135 = 465; the setter clamps rows near either end.
  if (expanded) setListOffset(activeIndex() * rowHeight() - (height() - 2 * kInset - rowHeight()) / 2);
  update();
}

QRect TocPanel::rowRect(int index) const {
  return QRect(4, kInset + index * rowHeight() - listOffset_, width() - 8, rowHeight());
}

void TocPanel::paintEvent(QPaintEvent* event) {
  const kits::FwTheme theme = kits::FwTheme::of(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor muted = theme.textSecondary.toQColor();
  if (!expanded_) {
    muted.setAlphaF(0.45f);
    // Only the bars in the part asked for (the editor's frames ask for what
    // the column covers), and none in the insets.
    painter.setClipRect(rect().adjusted(0, kInset, 0, -kInset));
    const QRect exposed = event->rect();
    const int offset = barsOffset();
    const int first = std::clamp((exposed.top() - kInset + offset) / kPitch, 0, int(entries_.size()));
    // One past the last bar touched. With a pitch of 10, offset 155 and 100 exposed pixels from
    // the inset down, bars 15 to 25 are painted.
    const int last = std::clamp((exposed.bottom() - kInset + offset) / kPitch + 1, first, int(entries_.size()));
    for (int i = first; i < last; ++i) {
      QPainterPath bar;
      bar.addRoundedRect(QRectF(barAt(i, offset)), 1, 1);
      painter.fillPath(bar, entries_[i].blockUid == activeUid_ ? theme.text.toQColor() : muted);
    }
    return;
  }
  const double share = shownShare();
  if (share < 1) {
    // Unfolding from the top right corner.
    painter.setClipRect(QRectF(width() * (1 - share), 0, width() * share, height() * share));
  }
  painter.setOpacity(opacity());
  QPainterPath surface;
  // The half pixel puts the one-pixel outline on pixel centres, inside the widget.
  surface.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  painter.fillPath(surface, theme.surface.toQColor());
  painter.strokePath(surface, QPen(theme.divider.toQColor(), 1));
  const QFont body = kits::FwText::body(this).font();
  // The rows scroll between the surface's top and bottom insets.
  painter.setClipRect(QRect(0, kInset, width(), height() - 2 * kInset), Qt::IntersectClip);
  // Starts at the first row at least partly in sight and stops below the bottom edge, so long
  // outlines cost only the visible rows.
  for (int i = std::max(0, listOffset_ / rowHeight()); i < int(entries_.size()); ++i) {
    const TocEntry& entry = entries_[i];
    const QRect row = rowRect(i);
    if (row.top() > height()) break;
    const bool active = entry.blockUid == activeUid_;
    if (i == hovered_) {
      QPainterPath hoverFill;
      hoverFill.addRoundedRect(QRectF(row), 6, 6);
      painter.fillPath(hoverFill, kits::TyColors::hoverOverlay(theme).toQColor());
    }
    QFont font = body;
    font.setWeight(active ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(active ? theme.text.toQColor() : theme.textSecondary.toQColor());
    const QRect text = row.adjusted((entry.level - 1) * kLevelIndent + 8, 4, -8, -4);
    // Elided with the row's own font, since the active row's heavier weight can change the text's
    // width.
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(entry.text, Qt::ElideRight, text.width()));
  }
}

void TocPanel::enterEvent(QEnterEvent*) { setExpanded(true); }

void TocPanel::leaveEvent(QEvent*) { setExpanded(false); }

void TocPanel::reveal(const std::string& blockUid) {
  QScrollBar* bar = editor_.verticalScrollBar();
  const bool animate = !motionReduced();
  const int before = bar->value();
  scroll_.stop();
  // Jumps straight to the heading, which lets the bar itself tell the target position; with
  // reduced motion the jump stands.
  EditorViewport::revealBlock(editor_, controller_, blockUid, false, true, kRevealAlignment);
  const int after = bar->value();
  if (animate && after != before) {
    // Back to where the reader was, then eased to the heading.
    scrollFrom_ = before;
    scrollTo_ = after;
    bar->setValue(before);
    scroll_.start(kScrollMs, kScrollCurve);
  }
  setExpanded(false);
  // Needed when the bar did not move, as `valueChanged` is then not sent.
  updateActive();
}

int TocPanel::rowAt(QPoint at) const {
  if (!expanded_ || at.y() < kInset || at.y() >= height() - kInset) return -1;
  const int index = (at.y() - kInset + listOffset_) / rowHeight();
  // The rectangle test turns away the margins left and right of the rows.
  return index >= 0 && index < int(entries_.size()) && rowRect(index).contains(at) ? index : -1;
}

void TocPanel::hover(int row) {
  if (row == hovered_) return;
  hovered_ = row;
  update();
}

void TocPanel::mouseMoveEvent(QMouseEvent* event) { hover(rowAt(event->position().toPoint())); }

void TocPanel::wheelEvent(QWheelEvent* event) {
  if (!expanded_ || maxListOffset() == 0) {
    // Left unaccepted, the event goes on to the parent widget.
    event->ignore();
    return;
  }
  // A wheel notch (120) moves three rows; a touchpad moves by its pixels.
  const int by = event->pixelDelta().isNull() ? -event->angleDelta().y() * 3 * rowHeight() / 120 : -event->pixelDelta().y();
  setListOffset(listOffset_ + by);
  // Another row has come under the pointer.
  hover(rowAt(event->position().toPoint()));
  // Accepted even at the list's ends, so the scrolling does not pass on to the parent there.
  event->accept();
}

void TocPanel::mousePressEvent(QMouseEvent* event) {
  // Folded, `rowAt` gives -1, so a press on the bars does nothing.
  const int row = rowAt(event->position().toPoint());
  if (row >= 0) reveal(entries_[row].blockUid);
}

}  // namespace vellumo
