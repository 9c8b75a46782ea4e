/*
 * Shows panel tabs as child widgets on a strip that slides sideways inside the bar. The setters
 * store their value and call rebuild(), which provides enough tab widgets and hands over to
 * relayout() to measure, place and update them. Scrolling only moves the strip, with the offset
 * held within its overflow. A changed selection is brought into view after the next frame, while
 * other rebuilds keep the scroll position where it still fits.
 */
#include "kits/tessary/ui/ty_tab_bar.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWheelEvent>

#include "kits/fenwyk/fenwyk_texts.h"
#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/frame_scheduler.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ty_borders.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_tooltip.h"

namespace vellumo::kits {
namespace {

using R = TyTabBarRules;
constexpr std::chrono::milliseconds kDuration{120};
constexpr FwColor kClear{0, 0, 0, 0};

// Used for both measuring and drawing, so that the room reserved for a label matches the text
// painted in it.
FwTextStyle labelStyle(const QObject* c, bool selected) { return selected ? TyText::bodyStrong(c) : TyText::body(c); }

}  // namespace

TyTabBarTab::TyTabBarTab(TyTabBar* bar, QWidget* parent) : TyInteractive(parent), bar_(bar), fill_(this), border_(this) {
  setPainter([this](QPainter& p, const QRectF& box, const TyInteractionStates& s) { draw(p, box, s); });
}

// Called again for the same widget at each relayout, so whatever an earlier tab left behind must
// be overwritten. The press handler reads index_ when it runs and thus follows the latest
// position.
void TyTabBarTab::present(const TyPanelTab& tab, int index, int count, bool selected, bool compact) {
  tab_ = tab;
  index_ = index;
  compact_ = compact;
  setSelected(selected);
  setOnPressed([this] {
    if (bar_->onSelect_) bar_->onSelect_(index_);
  });
  if (bar_->onContextMenu_)
    setOnContextMenu([this](QPoint at) {
      if (bar_->onContextMenu_) bar_->onContextMenu_(index_, at);
    });
  else
    setOnContextMenu({});
  setAccessibleRole(this, QAccessible::PageTab);
  setSemanticLabel(FenwykTexts::of(this).tabPositionLabel(tab.label, index + 1, count));
  // A compact tab shows its label as a tooltip; the node already speaks it.
  if (compact || TyTooltip::of(this)) TyTooltip::attach(this, compact ? tab.label : QString(), std::nullopt, true);
  if (!compact && TyTooltip::of(this)) TyTooltip::of(this)->hideTip();
  setVisible(true);
  update();
}

void TyTabBarTab::draw(QPainter& p, const QRectF& box, const TyInteractionStates& s) {
  const FwTheme t = FwTheme::of(this);
  const auto d = FwMotion::duration(this, kDuration);
  // Setting targets on each paint is harmless: an unchanged target returns early, so the repaints
  // of a running transition do not restart it. The first target is taken at once, without easing.
  fill_.setTarget(s.hovered ? TyColors::hoverOverlay(t) : kClear, d);
  border_.setTarget(s.selected ? t.accent : kClear, d);
  p.setRenderHint(QPainter::Antialiasing);
  // Top corners rounded, bottom ones square.
  QPainterPath shape;
  // The lower half is covered by a plain rectangle over the rounded one. Winding fill joins the
  // two; under the default odd-even rule their overlap would be a hole.
  shape.addRoundedRect(box, R::kRadius, R::kRadius);
  shape.addRect(box.adjusted(0, box.height() / 2, 0, 0));
  shape.setFillRule(Qt::WindingFill);
  if (fill_.value().a > 0) p.fillPath(shape.simplified(), fill_.value().toQColor());
  if (border_.value().a > 0) p.fillRect(QRectF(box.left(), box.bottom() - R::kBorder, box.width(), R::kBorder), border_.value().toQColor());
  const FwColor ink = s.selected ? t.text : t.textSecondary;
  double x = box.left() + R::kInset;
  const double midY = box.center().y();
  if (tab_.icon) {
    TyPaint::icon(p, this, *tab_.icon, QRectF(x, midY - R::kIcon / 2, R::kIcon, R::kIcon), ink);
    x += R::kIcon;
  }
  if (!compact_) {
    if (tab_.icon) x += R::kGap;
    const FwTextStyle style = labelStyle(this, s.selected).withColor(ink);
    const double w = TyPaint::textWidth(tab_.label, style);
    // The extra 1 gives slack, so that rounding does not elide a label that fits. The box's right
    // edge still limits it.
    TyPaint::text(p, QRectF(x, box.top(), std::min(w + 1, box.right() - x), box.height()), tab_.label, style);
    x += w;
  }
  if (tab_.badge) {
    x += R::kGap;
    const FwTextStyle style = TyText::captionSecondary(this);
    // A long label can push x past the right edge; the width is then held at 0 instead of going
    // negative.
    TyPaint::text(p, QRectF(x, box.top(), std::max(0.0, box.right() - x), box.height()), *tab_.badge, style);
  }
  if (s.focused) TyBorders::focus(this).paint(p, box);
}

TyTabBar::TyTabBar(QWidget* parent) : QWidget(parent), strip_(new QWidget(this)) {
  setAccessibleRole(this, QAccessible::PageTabList);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(int(R::kHeight));
  strip_->setFocusPolicy(Qt::NoFocus);
}

void TyTabBar::setTabs(std::vector<TyPanelTab> tabs) {
  tabs_ = std::move(tabs);
  rebuild();
}

void TyTabBar::setSelectedIndex(int index) {
  selectedIndex_ = index;
  rebuild();
}

void TyTabBar::setOnContextMenu(std::function<void(int, QPoint)> onContextMenu) {
  onContextMenu_ = std::move(onContextMenu);
  rebuild();
}

void TyTabBar::setCompactWhenCrowded(bool compact) {
  compactWhenCrowded_ = compact;
  rebuild();
}

TyTabBarTab* TyTabBar::tab(int index) const {
  // Checked against the number of tabs, not of views, so a hidden surplus view is not returned.
  return index >= 0 && index < tabCount() ? views_[std::size_t(index)] : nullptr;
}

std::vector<TyTabMeasure> TyTabBar::measures() const {
  std::vector<TyTabMeasure> out;
  out.reserve(tabs_.size());
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    const auto& t = tabs_[i];
    TyTabMeasure m;
    // The selected label is measured in its strong style, which is why a change of selection needs
    // a new layout. Full label widths are reported even for compact tabs, so the choice of compact
    // mode does not depend on its own result.
    m.labelWidth = TyPaint::textWidth(t.label, labelStyle(this, int(i) == selectedIndex_));
    m.hasIcon = t.icon.has_value();
    if (t.badge) m.badgeWidth = TyPaint::textWidth(*t.badge, TyText::captionSecondary(this));
    out.push_back(m);
  }
  return out;
}

void TyTabBar::rebuild() {
  // One view per position ever shown; surplus ones wait hidden.
  while (views_.size() < tabs_.size()) {
    auto* v = new TyTabBarTab(this, strip_);
    QWidget* previous = views_.empty() ? nullptr : views_.back();
    views_.push_back(v);
    // Chains the new tab after the previous one, so that keyboard focus follows the order on
    // screen.
    if (previous) QWidget::setTabOrder(previous, v);
  }
  for (std::size_t i = tabs_.size(); i < views_.size(); ++i) views_[i]->hide();
  relayout();
  if (seenSelected_ != selectedIndex_) {
    seenSelected_ = selectedIndex_;
    QPointer<TyTabBar> self(this);
    // Runs after the frame, when the bar may be gone, hence the guarded pointer. Recording the
    // index above means that a rebuild with the same selection does not scroll.
    FrameScheduler::instance().addPostFrameCallback([self] {
      if (self) self->revealSelected();
    });
  }
}

void TyTabBar::relayout() {
  const auto m = measures();
  compact_ = R::isCompact(compactWhenCrowded_, m, width());
  const int n = tabCount();
  double x = 0;
  const double y = (height() - R::kHeight) / 2;
  for (int i = 0; i < n; ++i) {
    const bool selected = i == selectedIndex_;
    const bool compact = R::tabIsCompact(compact_, selected, m[std::size_t(i)].hasIcon);
    const double w = R::tabWidth(m[std::size_t(i)], compact);
    auto* v = views_[std::size_t(i)];
    v->setGeometry(QRectF(x, y, w, R::kHeight).toRect());
    v->present(tabs_[std::size_t(i)], i, n, selected, compact);
    // Spacing goes between tabs only: three tabs of 80, 100 and 60 with a spacing of 2 end at 244.
    // With no tabs the strip becomes 0 wide.
    x += w + (i + 1 < n ? R::kSpacing : 0);
  }
  strip_->resize(int(std::ceil(x)), height());
  // Applies the old offset to the new strip width, so this must follow the resize: a strip that
  // shrank would otherwise stay scrolled past its end.
  setScrollOffset(offset_);
}

void TyTabBar::setScrollOffset(double offset) {
  // A strip of 500 in a bar of 300 allows 0 to 200. When the strip fits, the upper bound is 0 and
  // it returns to the left edge.
  offset_ = std::clamp(offset, 0.0, std::max(0.0, strip_->width() - double(width())));
  strip_->move(int(-std::round(offset_)), 0);
}

void TyTabBar::revealSelected() {
  auto* v = tab(selectedIndex_);
  if (!isVisible() || !v) return;
  const QRect g = v->geometry();
  // left + width gives the true end of the tab, as QRect::right() is one less.
  setScrollOffset(R::revealOffset(offset_, width(), strip_->width(), g.left(), g.left() + g.width()));
}

void TyTabBar::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  relayout();
}

void TyTabBar::keyPressEvent(QKeyEvent* e) {
  const auto mods = e->modifiers();
  const auto arrow = R::arrowFor(e->key(), mods & Qt::ControlModifier, mods & Qt::ShiftModifier, mods & Qt::AltModifier,
                                 mods & Qt::MetaModifier);
  if (arrow == R::Arrow::none) {
    QWidget::keyPressEvent(e);
    return;
  }
  // Moves the keyboard focus and leaves the selected index alone.
  focusNextPrevChild(arrow == R::Arrow::next);
  e->accept();
}

void TyTabBar::wheelEvent(QWheelEvent* e) {
  // Pixel deltas are used as they are when present. Otherwise a usual wheel notch of 120 becomes
  // 30 pixels.
  QPoint d = e->pixelDelta().isNull() ? e->angleDelta() / 4 : e->pixelDelta();
  // Shift turns the wheel sideways.
  const double dx = d.x() != 0 ? d.x() : ((e->modifiers() & Qt::ShiftModifier) ? d.y() : 0);
  // Plain vertical turns, and turns over a strip that fits, are ignored so that a parent can
  // scroll with them.
  if (dx == 0 || strip_->width() <= width()) {
    e->ignore();
    return;
  }
  // A negative delta moves towards later tabs: at offset 40, a dx of -30 gives 70, before
  // clamping.
  setScrollOffset(offset_ - dx);
  e->accept();
}

QSize TyTabBar::sizeHint() const { return {int(std::ceil(R::naturalWidth(measures()))), int(R::kHeight)}; }

// A minimum width of 0 lets a layout make the bar narrower than its tabs, which then scroll or
// turn compact.
QSize TyTabBar::minimumSizeHint() const { return {0, int(R::kHeight)}; }

}  // namespace vellumo::kits
