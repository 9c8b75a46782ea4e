/*
 * Places a sidebar and an inspector on either side of the content, and sets sizes from three
 * inputs: the owner's parameters, a width being dragged, and two motions that run from 0 (closed)
 * to 1 (open). Whichever of them changes, relayout() solves the widths afresh and positions
 * everything, so geometry is set in one place. Drags and collapses are reported through callbacks,
 * and visibility changes when the owner answers with setParams(). A separate widget at the end
 * hands an animated value to a builder function when it appears or is replayed.
 */
#include "kits/tessary/workspace/ui/ty_side_panel_layout.h"

#include <QtGui/QPainter>

#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/frame_scheduler.h"

namespace vellumo::kits {
namespace {

// A panel while its slot is closed takes no pointer input and no focus.
void setReachable(QWidget* panel, bool reachable) {
  if (!panel) return;
  panel->setAttribute(Qt::WA_TransparentForMouseEvents, !reachable);
  panel->setEnabled(reachable);
}

}  // namespace

TySidePanelLayout::TySidePanelLayout(QWidget* sidebar, QWidget* content, QWidget* inspector,
                                     const TySidePanelParams& params, QWidget* parent)
    : QWidget(parent),
      sidebar_(sidebar),
      content_(content),
      inspector_(inspector),
      sidebarSlot_(new QWidget(this)),
      inspectorSlot_(new QWidget(this)),
      sidebarHandle_(new TyPaneResizeHandle(this)),
      inspectorHandle_(new TyPaneResizeHandle(this)),
      params_(params),
      sidebarMotion_(params.sidebarVisible ? 1 : 0),
      inspectorMotion_(params.inspectorVisible ? 1 : 0) {
  if (sidebar_) sidebar_->setParent(sidebarSlot_);
  if (inspector_) inspector_->setParent(inspectorSlot_);
  if (content_) content_->setParent(this);
  sidebarMotion_.setOnTick([this] { relayout(); });
  inspectorMotion_.setOnTick([this] { relayout(); });
  wire(sidebarHandle_, sidebarResize_, true);
  wire(inspectorHandle_, inspectorResize_, false);
}

// The resize state is captured by reference, so it has to be a member of this layout and not a
// temporary.
void TySidePanelLayout::wire(TyPaneResizeHandle* handle, TyPanelResize& resize, bool sidebar) {
  // A drag starts from the width last laid out, which solve() may have made different from the one
  // asked for.
  handle->setOnDragStart([this, &resize, sidebar] { resize.start(sidebar ? widths_.sidebar : widths_.inspector); });
  handle->setOnDragUpdate([this, &resize, sidebar](double dx) {
    switch (resize.update(dx)) {
      case TyPanelResize::Outcome::resized: relayout(); break;
      case TyPanelResize::Outcome::collapsed:
        // This only asks for the panel to be hidden; it starts closing once setParams() brings the
        // new visibility.
        if (sidebar && onSidebarVisible_) onSidebarVisible_(false);
        if (!sidebar && onInspectorVisible_) onInspectorVisible_(false);
        break;
      case TyPanelResize::Outcome::ignored: break;
    }
  });
  handle->setOnDragEnd([this, &resize, sidebar] {
    const auto width = resize.end();
    // No width means there is nothing to report to the owner.
    if (!width) return;
    if (sidebar && onSidebarWidth_) onSidebarWidth_(*width);
    if (!sidebar && onInspectorWidth_) onInspectorWidth_(*width);
  });
}

void TySidePanelLayout::setParams(const TySidePanelParams& params) {
  // Compared with the old parameters before they are replaced. A new width from the owner ends the
  // dragged one, while an update that leaves the width alone keeps what the user dragged.
  if (params.sidebarWidth != params_.sidebarWidth) sidebarResize_.dropOverride();
  if (params.inspectorWidth != params_.inspectorWidth) inspectorResize_.dropOverride();
  params_ = params;
  animatePanels();
  // Needed even when no motion starts, because a changed width or minimum content width has no
  // tick to apply it.
  relayout();
}

void TySidePanelLayout::animatePanels() {
  // Off screen a panel takes its place at once: a window restoring its
  // panels before it first shows opens with them where they belong, not
  // sliding in over its first frames (and laying out the content again
  // at every width on the way).
  const auto duration =
      isVisible() ? FwMotion::duration(this, TySidePanelModel::kAnimation) : std::chrono::milliseconds(0);
  sidebarMotion_.animateTo(params_.sidebarVisible ? 1 : 0, duration, TySidePanelModel::kCurve);
  // The inspector also needs a wide enough layout, so it closes on a narrow one while params_
  // still says visible, and returns when there is room.
  inspectorMotion_.animateTo(params_.inspectorVisible && wide_ ? 1 : 0, duration, TySidePanelModel::kCurve);
}

void TySidePanelLayout::resizeEvent(QResizeEvent*) {
  const bool wide = TySidePanelModel::isWide(width(), params_.inspectorBreakpoint);
  if (wide != wide_) {
    wide_ = wide;
    // Crossing the breakpoint starts the motion after the frame and not inside the resize; the
    // relayout below uses the motion values as they stand.
    FrameScheduler::instance().addPostFrameCallback([self = QPointer(this)] {
      if (self) self->animatePanels();
    });
  }
  relayout();
}

void TySidePanelLayout::relayout() {
  const double sidebarWanted = sidebarResize_.override_().value_or(params_.sidebarWidth);
  const double inspectorWanted = inspectorResize_.override_().value_or(params_.inspectorWidth);
  widths_ = TySidePanelModel::solve(width(), sidebarWanted, inspectorWanted, sidebarMotion_.value(),
                                    inspectorMotion_.value(), params_.minContentWidth);
  const int h = height();
  const double sSlot = widths_.sidebarSlot(), iSlot = widths_.inspectorSlot();
  // An open or moving panel gives up 1 for its divider. With a sidebar slot of 240, no inspector
  // and a width of 1000, the content runs from 241 to 1000 and is 759 wide.
  const double left = sSlot + (sidebarMotion_.value() > 0 ? 1 : 0);
  const double right = width() - iSlot - (inspectorMotion_.value() > 0 ? 1 : 0);
  sidebarSlot_->setGeometry(0, 0, int(std::round(sSlot)), h);
  // The sidebar keeps its full width and is clipped by its slot, so it slides in from the left:
  // 240 wide in a slot of 60, it sits at -180.
  if (sidebar_) sidebar_->setGeometry(int(std::round(sSlot - widths_.sidebar)), 0, int(std::round(widths_.sidebar)), h);
  inspectorSlot_->setGeometry(int(std::round(width() - iSlot)), 0, int(std::round(iSlot)), h);
  // The inspector stays at the left of its slot, and the slot's own left edge moves, so it slides
  // in from the right.
  if (inspector_) inspector_->setGeometry(0, 0, int(std::round(widths_.inspector)), h);
  if (content_) content_->setGeometry(int(std::round(left)), 0, std::max(0, int(std::round(right - left))), h);
  setReachable(sidebar_, sidebarMotion_.value() > 0);
  setReachable(inspector_, inspectorMotion_.value() > 0);

  // The handle shows just when the panel is fully open, so a drag cannot begin while the slot is
  // sliding.
  sidebarHandle_->setVisible(sidebarMotion_.value() == 1);
  sidebarHandle_->setGeometry(int(std::round(TySidePanelModel::sidebarHandleLeft(widths_))), 0,
                              int(TySidePanelModel::kHandleWidth), h);
  inspectorHandle_->setVisible(inspectorMotion_.value() == 1);
  inspectorHandle_->setGeometry(
      int(std::round(width() - TySidePanelModel::inspectorHandleRight(widths_) - TySidePanelModel::kHandleWidth)), 0,
      int(TySidePanelModel::kHandleWidth), h);
  // Raised so that the handles stay above the slots and the content, which would otherwise take
  // the pointer where they overlap.
  sidebarHandle_->raise();
  inspectorHandle_->raise();
  update();
}

void TySidePanelLayout::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor divider = FwTheme::of(this).divider.toQColor();
  // Fills the 1 wide gap that relayout() leaves beside an open or moving panel.
  if (sidebarMotion_.value() > 0) p.fillRect(QRectF(widths_.sidebarSlot(), 0, 1, height()), divider);
  if (inspectorMotion_.value() > 0) p.fillRect(QRectF(width() - widths_.inspectorSlot() - 1, 0, 1, height()), divider);
}

TyAnimatedBuilder::TyAnimatedBuilder(Builder builder, bool animateOnAppear, QWidget* parent)
    : QWidget(parent), builder_(std::move(builder)), animateOnAppear_(animateOnAppear), motion_(animateOnAppear ? 0 : 1) {
  replayFn_ = [this] { replay(); };
  motion_.setOnTick([this] { build(); });
  // Built once straight away, at 0 if it will animate and at 1 if not, so there is something to
  // show before the first tick.
  build();
}

void TyAnimatedBuilder::replay() {
  const bool reduced = FwMotion::isReducedFor(this);
  // Zero duration under reduced motion makes the value jump to 1.
  motion_.run(0, 1, reduced ? std::chrono::milliseconds(0) : kDuration, CubicBezier::linear());
}

void TyAnimatedBuilder::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Showing the widget again does not repeat the animation; replay() does.
  if (animateOnAppear_ && !played_) {
    played_ = true;
    replay();
  }
}

void TyAnimatedBuilder::build() {
  // The builder also receives the replay function, so what it builds can start the animation
  // again.
  if (builder_) builder_(motion_.value(), replayFn_);
}

}  // namespace vellumo::kits
