/*
 * Makes the screens of the start phase: the one for a failed migration and the workspace itself.
 * The failure screen gets closures over the providers and hooks, so its buttons ask for services
 * when pressed, while the workspace view is handed the stored services and pieces directly.
 */
#include "startup/ui/start_phase_screens.h"

#include <QPointer>

#include "backup/ui/data_tools_controller.h"
#include "log/app_folders.h"
#include "platform/clock.h"
#include "startup/database_bound_services.h"
#include "startup/ui/workspace_root_view.h"
#include "ui_services/notice.h"
#include "startup/ui/migration_failure_screen.h"

namespace vellumo {
namespace {

NoticeKind noticeKindOf(kits::TyToastKind kind) {
  switch (kind) {
    case kits::TyToastKind::success: return NoticeKind::success;
    case kits::TyToastKind::error: return NoticeKind::error;
    case kits::TyToastKind::info: break;
  }
  return NoticeKind::info;
}

}  // namespace

StartPhaseScreens::StartPhaseScreens(Services services, Hooks hooks, ProgramPieces pieces)
    : services_(std::move(services)), hooks_(std::move(hooks)), pieces_(std::move(pieces)) {}

QWidget* StartPhaseScreens::failureScreen(QWidget* parent) {
  // Works only while a shared_ptr owns this object; otherwise the pointer is empty and retries and
  // notices do nothing.
  std::weak_ptr<StartPhaseScreens> weak = weak_from_this();
  MigrationFailureScreen::Actions actions;
  actions.onRetry = [weak] {
    if (auto self = weak.lock()) self->hooks_.retry();
  };
  // Captures the provider alone, so reopening does not depend on this object being alive.
  actions.reopenServices = [bound = services_.bound]() -> QCoro::Task<void> {
    auto services = bound();
    auto reopening = services->reinitialise(DatabaseBoundServices::Reason::migrationRetry);
    co_await std::move(reopening);
  };
  // The export asks the app lock first: this screen stands where the
  // locked workspace would be.
  actions.exportCopy = [dataTools = services_.dataTools](QWidget* context) -> QCoro::Task<void> {
    auto tools = dataTools();
    auto exporting = tools->exportSafetyCopy(context);
    co_await std::move(exporting);
  };
  // The notices show over the screen, which exists once it is made.
  auto context = std::make_shared<QPointer<QWidget>>();
  // The holder is shared because the screen's address is known only after these actions are moved
  // into it. A notice sent before that, or after the screen is destroyed, is dropped.
  actions.notify = [weak, context](const QString& text, kits::TyToastKind kind) {
    auto self = weak.lock();
    if (self && *context) self->services_.notices()->push(context->data(), text, noticeKindOf(kind), {});
  };
  auto* screen = new MigrationFailureScreen(hooks_.failure(), std::move(actions), parent);
  *context = screen;
  return screen;
}

QWidget* StartPhaseScreens::workspaceScreen(QWidget* parent) {
  // The services and pieces are not moved out, so another workspace screen can be made later.
  return new WorkspaceRootView(services_.workspace, pieces_, hooks_.layout ? hooks_.layout() : nullptr, parent);
}

}  // namespace vellumo
