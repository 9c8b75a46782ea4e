/*
 * Feeds Qt's pointer, key and focus events into tracker_, then repaints from the states it
 * derives. Setters store a callback or flag and recompute what depends on it: enablement,
 * accessible flags and actions, focus policy and cursor. A mouse tap runs from press through
 * release to activate(), while activation keys and the accessible press action call onPressed_
 * directly. A context menu opens on the mouse press itself, or from the keyboard at the region's
 * centre.
 */
#include "kits/tessary/ui/ty_interactive.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPointingDevice>

#include "kits/fenwyk/fw_theme.h"
#include "kits/runtime/frame_scheduler.h"
#include "kits/runtime/keyboard_mode.h"
#include "kits/runtime/ui/global_input_handlers.h"
#include "kits/runtime/ui/kit_accessible.h"
#include "kits/tessary/ty_borders.h"
#include "kits/tessary/ty_colors.h"
#include "kits/tessary/ty_platform.h"

namespace vellumo::kits {
namespace {

constexpr double kOverlayRadius = 6;

}  // namespace

// A device that is none of the three tested leaves the kind at its default. The buttons are those
// held during the event, so a right press with the left still down sets both flags. The id mixes
// the timestamp with the event's address, because a later event may reuse that address.
TyPointerDown TyInteractive::pointerDownOf(const QMouseEvent* e) {
  TyPointerDown d;
  const auto* device = e->pointingDevice();
  if (device && device->type() == QInputDevice::DeviceType::TouchScreen) d.kind = TyPointerKind::touch;
  else if (device && device->type() == QInputDevice::DeviceType::Stylus) d.kind = TyPointerKind::stylus;
  else if (device && device->type() == QInputDevice::DeviceType::TouchPad) d.kind = TyPointerKind::trackpad;
  d.primaryButton = e->buttons() & Qt::LeftButton;
  d.secondaryButton = e->buttons() & Qt::RightButton;
#if defined(Q_OS_MACOS)
  // On macOS Qt reports the physical Control key as Meta.
  d.controlHeld = e->modifiers() & Qt::MetaModifier;
#else
  d.controlHeld = e->modifiers() & Qt::ControlModifier;
#endif
  // The same event object travels up through nested regions.
  d.eventId = std::uint64_t(reinterpret_cast<std::uintptr_t>(e)) ^ (std::uint64_t(e->timestamp()) << 20);
  return d;
}

TyInteractive::TyInteractive(QWidget* parent) : QWidget(parent) {
  GlobalInputHandlers::ensureInstalled();
  setAttribute(Qt::WA_Hover);
  setAccessibleRole(this, QAccessible::Button);
  // Whether focus shows depends on keyboard mode, so a change of mode alone must repaint the
  // region.
  KeyboardMode::watch(this, [this](bool) { refresh(); });
  tracker_.setEnabled(false);
  // Set before any callback arrives, because syncAccessibleActions offers onPressed under this
  // name.
  semanticAction_ = QAccessibleActionInterface::pressAction();
  syncAccessibleFlags();
  applyFocusPolicy();
  applyCursor();
}

void TyInteractive::setOnPressed(std::function<void()> onPressed) {
  onPressed_ = std::move(onPressed);
  // The tracker comes first: syncAccessibleFlags reads the disabled state back from it.
  tracker_.setEnabled(bool(onPressed_));
  syncAccessibleFlags();
  syncAccessibleActions();
  applyFocusPolicy();
  applyCursor();
  refresh();
}

// A menu alone makes the region focusable but does not enable the tracker, so it still draws and
// reports itself as disabled.
void TyInteractive::setOnContextMenu(std::function<void(QPoint)> onContextMenu) {
  onContextMenu_ = std::move(onContextMenu);
  syncAccessibleActions();
  applyFocusPolicy();
}

void TyInteractive::setSelected(bool selected) {
  tracker_.setSelected(selected);
  syncAccessibleFlags();
  refresh();
}

void TyInteractive::refresh() {
  update();
  statesChanged();
}

void TyInteractive::syncAccessibleFlags() {
  // Focus and keyboard mode are passed as false because just the selected and disabled results are
  // used here.
  const auto s = tracker_.states(false, false);
  setAccessibleFlags(this, {.selected = s.selected, .disabled = s.disabled});
}

void TyInteractive::setCanRequestFocus(bool can) {
  canRequestFocus_ = can;
  applyFocusPolicy();
}

void TyInteractive::setSkipTraversal(bool skip) {
  skipTraversal_ = skip;
  applyFocusPolicy();
}

void TyInteractive::setSemanticLabel(const QString& label) { setAccessibleLabel(this, label); }

void TyInteractive::setIsButton(bool isButton) {
  setAccessibleRole(this, isButton ? QAccessible::Button : QAccessible::Grouping);
}

void TyInteractive::setSemanticAction(const QString& actionName, const QString& hint) {
  semanticAction_ = actionName;
  semanticHint_ = hint;
  setAccessibleDescription(hint);
  syncAccessibleActions();
}

void TyInteractive::setCustomActions(std::vector<AccessibleAction> actions) {
  customActions_ = std::move(actions);
  syncAccessibleActions();
}

void TyInteractive::syncAccessibleActions() {
  // The tap action runs onPressed as the activation keys do; the menu action
  // is the context-menu key's.
  std::vector<AccessibleAction> actions;
  // The callback is looked up when the action runs, so replacing onPressed_ later cannot leave an
  // old one behind.
  if (onPressed_) actions.push_back({semanticAction_, [this] { if (onPressed_) onPressed_(); }, semanticHint_});
  if (onContextMenu_) actions.push_back({QAccessibleActionInterface::showMenuAction(), [this] { openContextMenuAtCentre(); }, {}});
  actions.insert(actions.end(), customActions_.begin(), customActions_.end());
  setAccessibleActions(this, std::move(actions));
}

void TyInteractive::setMouseCursorOverride(std::optional<Qt::CursorShape> cursor) {
  cursor_ = cursor;
  applyCursor();
}

void TyInteractive::applyFocusPolicy() {
  // The detector is enabled while the region can be activated or opens a
  // menu. Tab reaches it unless it skips traversal; a click never focuses it
  // by itself (focusOnTap decides in activate()).
  const bool focusable = canRequestFocus_ && (onPressed_ || onContextMenu_);
  // NoFocus stops Tab and clicks but not setFocus, so a region that skips traversal can still be
  // focused by activate().
  setFocusPolicy(focusable && !skipTraversal_ ? Qt::TabFocus : Qt::NoFocus);
}

void TyInteractive::applyCursor() {
  setCursor(cursor_.value_or(onPressed_ ? Qt::PointingHandCursor : Qt::ArrowCursor));
}

TyInteractionStates TyInteractive::states() const {
  return tracker_.states(hasFocus(), KeyboardMode::isOn());
}

void TyInteractive::paintDefault(QPainter& p, const QRectF& box, const TyInteractionStates& s, const QObject* context) {
  const FwTheme theme = FwTheme::of(context);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // Both states can hold during a press under the pointer; the pressed overlay then replaces the
  // hover one.
  if (s.pressed || s.hovered) {
    p.setBrush((s.pressed ? TyColors::pressedOverlay(theme) : TyColors::hoverOverlay(theme)).toQColor());
    p.drawRoundedRect(box, kOverlayRadius, kOverlayRadius);
  }
  if (s.focused) TyBorders::focus(context).paint(p, box);
}

void TyInteractive::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const auto s = states();
  if (painter_) painter_(p, QRectF(rect()), s);
  else paintDefault(p, QRectF(rect()), s, this);
}

void TyInteractive::enterEvent(QEnterEvent*) {
  // When the tracker answers false, both the repaint and the callback are skipped.
  if (!tracker_.setHovered(true)) return;
  refresh();
  if (onHoverChanged_) onHoverChanged_(true);
}

void TyInteractive::leaveEvent(QEvent*) {
  if (!tracker_.setHovered(false)) return;
  refresh();
  if (onHoverChanged_) onHoverChanged_(false);
}

void TyInteractive::mousePressEvent(QMouseEvent* e) {
  // Asked before the button test, since the answer may also depend on the Control key and the
  // platform. Returning here skips pressDown, so the release that follows finds nothing pressed.
  if (tracker_.pointerDownOpensMenu(pointerDownOf(e), bool(onContextMenu_), TyPlatform::isApple(this))) {
    onContextMenu_(e->globalPosition().toPoint());
    e->accept();
    return;
  }
  if (e->button() != Qt::LeftButton) {
    // Not ours: an outer region may open its menu for it.
    e->ignore();
    return;
  }
  tracker_.pressDown();
  refresh();
  e->accept();
}

void TyInteractive::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const bool wasInside = rect().contains(e->position().toPoint());
  // Read before pressEnd, which ends the press. If the pointer was dragged out, the press still
  // ends and repaints, but wasInside is false and nothing is activated.
  const bool pressed = tracker_.states(false, false).pressed;
  tracker_.pressEnd();
  refresh();
  // A press that opened a context menu never became a tap.
  if (wasInside && pressed && tracker_.tapActivates()) activate();
}

// Qt sends the second press of a quick pair as a double click. Without a handler it counts as an
// ordinary press, so two fast clicks give two taps. With one, the first click has already tapped,
// and the second release finds no press to complete.
void TyInteractive::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && onDoubleTap_) onDoubleTap_();
  else mousePressEvent(e);
}

void TyInteractive::activate() {
  if (!onPressed_) return;
  // Focus moves before the callback, so a callback that sends the focus elsewhere has the last
  // word.
  if (focusOnTap_ && canRequestFocus_) setFocus(Qt::MouseFocusReason);
  onPressed_();
}

void TyInteractive::keyPressEvent(QKeyEvent* e) {
  const bool menuKey = e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier);
  if (menuKey && onContextMenu_) {
    openContextMenuAtCentre();
    return;
  }
  const bool activateKey = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
  // Enter on the numeric keypad carries KeypadModifier, which is masked out so that it activates
  // too. Ctrl+Enter and the like fall through to QWidget, which leaves them to the parent.
  if (activateKey && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && onPressed_) {
    onPressed_();
    return;
  }
  QWidget::keyPressEvent(e);
}

void TyInteractive::openContextMenuAtCentre() {
  // An empty region has no useful centre to open at. For a region of 100 by 40 the local point is
  // (49, 19), as QRect rounds its centre down.
  if (onContextMenu_ && !size().isEmpty()) onContextMenu_(mapToGlobal(rect().center()));
}

void TyInteractive::focusInEvent(QFocusEvent* e) {
  tracker_.setFocusReported(true);
  refresh();
  QWidget::focusInEvent(e);
}

void TyInteractive::focusOutEvent(QFocusEvent* e) {
  tracker_.setFocusReported(false);
  refresh();
  QWidget::focusOutEvent(e);
}

void TyInteractive::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The first show counts even with autofocus off, so turning autofocus on afterwards has no
  // effect.
  if (shownOnce_) return;
  shownOnce_ = true;
  if (!autofocus_) return;
  QPointer<TyInteractive> self(this);
  FrameScheduler::instance().addPostFrameCallback([self] {
    // By the end of the frame the region may be gone, or have lost its callbacks and with them its
    // focus policy.
    if (self && self->focusPolicy() != Qt::NoFocus) self->setFocus(Qt::OtherFocusReason);
  });
}

void TyInteractive::childEvent(QChildEvent* e) {
  QWidget::childEvent(e);
  // ChildPolished comes once the child is constructed, so a focus policy set in its constructor is
  // overridden too. A policy removed here is not restored if descendants are made focusable later.
  if (e->type() != QEvent::ChildPolished || descendantsFocusable_) return;
  // One focus stop: what the painter's companions add inside stays out of
  // Tab traversal and clicks.
  if (auto* child = qobject_cast<QWidget*>(e->child())) child->setFocusPolicy(Qt::NoFocus);
}

}  // namespace vellumo::kits
