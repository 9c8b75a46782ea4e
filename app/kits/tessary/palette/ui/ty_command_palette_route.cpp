/*
 * Shows the palette as a route on an OverlayHost: a dimmed backdrop with the palette's surface
 * centred across it. TyCommandPalette::show() builds the route, registers it as open, pushes it
 * and then starts the fade. Whichever way it closes, the push callback marks it inactive, takes it
 * off the register and runs the caller's done. The register backs isOpen(), while closeIfCurrent()
 * finds its route by walking up the parents.
 */
#include "kits/tessary/palette/ui/ty_command_palette_route.h"

#include <QtGui/QPainter>

#include "kits/fenwyk/fw_motion.h"
#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/kit_animation.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/palette/ui/ty_command_palette.h"
#include "kits/tessary/tessary_texts.h"
#include "kits/tessary/ty_control_looks.h"
#include "kits/tessary/ui/ty_anchored_popover_route.h"
#include "kits/tessary/ui/ty_kit_time.h"

namespace vellumo::kits {
namespace {

// The palette routes from just before their push until they have left.
std::vector<QPointer<TyCommandPaletteRoute>>& openPalettes() {
  // Holds QPointers, so the register does not own the routes and a deleted one reads as null.
  static std::vector<QPointer<TyCommandPaletteRoute>> set;
  return set;
}

void forget(TyCommandPaletteRoute* route) {
  auto& set = openPalettes();
  // Sweeps out null entries along with the given route.
  std::erase_if(set, [route](const QPointer<TyCommandPaletteRoute>& r) { return !r || r == route; });
}

}  // namespace

TyCommandPaletteRoute::TyCommandPaletteRoute(QWidget* content, const QString& label, const QString& dismissLabel,
                                             FwColor barrierColor, bool animate)
    : barrierColor_(barrierColor), animate_(animate) {
  setObjectName(QStringLiteral("ty-command-palette-route"));
  setFocusPolicy(Qt::NoFocus);
  // The barrier speaks for the dimmed area: a press closes the palette,
  // as a click on it does.
  auto* barrier = new QWidget(this);
  barrier->setObjectName(QStringLiteral("ty-command-palette-barrier"));
  // Mouse presses pass through the barrier widget to the route's own mousePressEvent(); the widget
  // exists for its accessible role, label and press action.
  barrier->setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleRole(barrier, QAccessible::Button);
  setAccessibleLabel(barrier, dismissLabel);
  setAccessibleActions(barrier, {{QAccessibleActionInterface::pressAction(), [this] { dismiss(); }, {}}});
  barrier_ = barrier;
  surface_ = new TyPopoverSurface(content, this);
  surface_->setFocusPolicy(Qt::NoFocus);
  setAccessibleLabel(surface_, label);
  setAccessibleRole(surface_, QAccessible::Dialog);
  // Both are watched because a request for a new layout may arrive at the content or at the
  // surface that holds it; place() answers either.
  surface_->installEventFilter(this);
  content->installEventFilter(this);
  // The content takes the route's focus (the palette's query field).
  setFocusProxy(content);
}

// Covers a route destroyed without its close callback having run; a second forget() finds nothing
// to remove.
TyCommandPaletteRoute::~TyCommandPaletteRoute() { forget(this); }

QWidget* TyCommandPaletteRoute::content() const { return surface_->content(); }

void TyCommandPaletteRoute::startTransition() {
  fade_ = std::make_unique<KitAnimation>(TyKitTime::clock(), TyKitTime::timers());
  fade_->setOnTick([this](double v) {
    opacity_ = v;
    update();
  });
  // Without animation the duration is 0 and the last argument is true.
  fade_->start(std::chrono::milliseconds(animate_ ? kTransitionMs : 0), CubicBezier::linear(), !animate_);
}

void TyCommandPaletteRoute::paintEvent(QPaintEvent*) {
  QPainter p(this);
  FwColor barrier = barrierColor_;
  // Scales the barrier's own alpha: 0.4 at half fade paints 0.2. The surface is not touched by
  // this.
  barrier.a *= opacity_;
  p.fillRect(rect(), barrier.toQColor());
}

void TyCommandPaletteRoute::place() {
  const TyPaletteBox box = TyCommandPalette::layout(QSizeF(size()));
  QWidget* c = content();
  const int w = int(box.width);
  // Two pixels come off the width offered to the content and go back onto its height. For a box
  // 640 wide and at most 480 high, the content is measured at 638; if it wants 500, the 502 is cut
  // to 480. On a page 1000 wide the left edge is at 180.
  const int inner = std::max(0, w - 2);
  const int wanted = (c->hasHeightForWidth() ? c->heightForWidth(inner) : c->sizeHint().height()) + 2;
  const int h = std::clamp(wanted, 0, int(box.maxHeight));
  surface_->setGeometry(int((width() - w) / 2.0), int(box.top), w, h);
}

void TyCommandPaletteRoute::resizeEvent(QResizeEvent*) {
  barrier_->setGeometry(rect());
  place();
}

bool TyCommandPaletteRoute::eventFilter(QObject* watched, QEvent* e) {
  // The content asks for another height after each build.
  if (e->type() == QEvent::LayoutRequest && (watched == surface_ || watched == content())) place();
  return QWidget::eventFilter(watched, e);
}

void TyCommandPaletteRoute::mousePressEvent(QMouseEvent*) {
  // A click on the barrier closes the palette.
  dismiss();
}

void TyCommandPaletteRoute::dismiss() {
  // Removes this route itself, not the top one, so routes above it stay. Without a host as parent
  // it does nothing.
  if (auto* host = dynamic_cast<OverlayHost*>(parentWidget())) host->removeRoute(this);
}

TyCommandPaletteRoute* TyCommandPalette::show(QWidget* context, std::function<QWidget*()> builder, const QString& label,
                                              std::function<void()> done) {
  OverlayHost* host = OverlayHost::of(context);
  const FwColor barrier = TyLooks::subtleDivider(FwTheme::of(context));
  // Read once, without listening: a later change keeps this route's motion.
  const bool animate = !FwMotion::isReduced(context);
  auto* route =
      new TyCommandPaletteRoute(builder(), label, TessaryTexts::of(context).modalBarrierDismiss(), barrier, animate);
  // Registered and active before the push, so code that runs during the push already sees isOpen()
  // as true.
  openPalettes().emplace_back(route);
  route->setActive(true);
  QPointer<TyCommandPaletteRoute> guard(route);
  // The callback holds a guard since the route may be gone by then; done runs in either case.
  host->push(context, route, [guard, done = std::move(done)](const QVariant&) {
    if (guard) {
      guard->setActive(false);
      forget(guard);
    }
    if (done) done();
  });
  route->startTransition();
  return route;
}

bool TyCommandPalette::isOpen() {
  auto& set = openPalettes();
  // Prunes as it asks: inactive routes are dropped along with deleted ones, so a route must be
  // active to count.
  std::erase_if(set, [](const QPointer<TyCommandPaletteRoute>& r) { return !r || !r->isActive(); });
  return !set.empty();
}

void TyCommandPalette::closeIfCurrent(QWidget* context) {
  // The nearest route that encloses the context: a child of a route stack.
  for (QWidget* w = context; w; w = w->parentWidget()) {
    auto* host = dynamic_cast<OverlayHost*>(w->parentWidget());
    if (!host) continue;
    auto* route = dynamic_cast<TyCommandPaletteRoute*>(w);
    // The search ends at the nearest enclosing route. When that is another kind of route, or a
    // palette already closing, nothing is closed, even if a palette lies further out.
    if (!route || !route->isActive()) return;
    // pop() acts on the top route, so a palette with something above it must be removed by name to
    // leave the upper route alone.
    if (host->isCurrent(route)) host->pop();
    else host->removeRoute(route);
    return;
  }
}

}  // namespace vellumo::kits
