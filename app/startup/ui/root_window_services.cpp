/*
 * Ties one window to its layout controller and to the close guard. Bounds reported by the
 * placement watch go to the controller, a close attempt awaits the controller's flush, and the
 * quit question goes through the app's dialogs. The callbacks hold weak pointers, so one that runs
 * after its controller or view is gone skips its work or answers false.
 */
#include "startup/ui/root_window_services.h"

#include <QWidget>

#include "l10n/app_localizations.h"
#include "shell/desktop_layout_controller.h"
#include "shell/ui/qt_main_window_bridge.h"
#include "shell/ui/window_placement_watch.h"
#include "shell/window_prefs_store.h"
#include "ui_services/ui/app_dialogs.h"

namespace vellumo {
namespace {

// The guard with the bridge it works through, kept alive together.
struct GuardOverWindow {
  explicit GuardOverWindow(std::shared_ptr<MainWindowBridge> window) : bridge(std::move(window)), guard(*bridge) {}
  // Declared before the guard, so it is built first and destroyed last; the guard holds on to it
  // by reference.
  std::shared_ptr<MainWindowBridge> bridge;
  WindowCloseGuard guard;
};

}  // namespace

std::shared_ptr<WindowCloseGuard> windowCloseGuardOver(QWidget& window) {
  auto both = std::make_shared<GuardOverWindow>(std::make_shared<QtMainWindowBridge>(&window));
  // Shares ownership of the pair while pointing at its guard, so the bridge lives until the last
  // copy is released.
  return std::shared_ptr<WindowCloseGuard>(both, &both->guard);
}

RootWindowServices::RootWindowServices(Parts parts, QWidget& window, QWidget* dialogContext)
    : prefs_(std::move(parts.prefs)),
      guard_(std::move(parts.guard)),
      layout_(std::make_unique<DesktopLayoutController>(std::move(parts.layout), *prefs_, *parts.timers)) {
  QPointer<DesktopLayoutController> controller = layout_.get();
  placements_ = std::make_unique<WindowPlacementWatch>(&window, [controller](const TyWindowBounds& bounds) {
    if (controller) controller->onBounds(bounds);
  });
  guard_->install();
  check_ = guard_->addGuard([controller]() -> QCoro::Task<bool> {
    if (controller) {
      auto flushing = controller->flushBounds();
      co_await std::move(flushing);
    }
    co_return true;
  });
  guard_->setConfirm([context = QPointer<QWidget>(dialogContext)] { return confirmClose(context); });
}

RootWindowServices::~RootWindowServices() {
  // The guard is shared and may live on, so it must let go of this root's callbacks first.
  guard_->removeGuard(check_);
  guard_->setConfirm({});
  placements_.reset();
  layout_->dispose();
}

QCoro::Task<bool> RootWindowServices::confirmClose(QPointer<QWidget> context) {
  if (!context) co_return false;
  const auto texts = AppLocalizations::maybeOf(context);
  if (!texts) co_return false;
  auto asking = AppDialogs::confirm(context, texts->quitWait(), texts->quitAnyway(), texts->unsavedChangesWarning());
  const bool quit = co_await std::move(asking);
  co_return quit;
}

}  // namespace vellumo
