/*
 * Registers the restore's services in the container and ties the steps of a workspace swap to the
 * window, the database and the sync. install makes the frame waiter and the steps at once, while
 * the services are built on first request. RestoreService reaches the swap through its swapIn
 * callback, which fetches the runner and hands it the prepared folder. The services borrow one
 * another by reference, so keeping binds the lifetime of what is borrowed to the borrower.
 */
#include "startup/ui/restore_composition.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

#include "backup/backup_opener.h"
#include "backup/cancel_token.h"
#include "backup/restore_service.h"
#include "backup/restore_undo.h"
#include "backup/ui/restore_flow.h"
#include "backup/undo_copy_writer.h"
#include "log/app_folders.h"
#include "editor/engine/open_editor_cache.h"
#include "kits/runtime/ui/overlay_host.h"
#include "platform/clock.h"
#include "platform/preference_store.h"
#include "platform/service_locator.h"
#include "platform/system_channel.h"
#include "startup/app_composition.h"
#include "startup/database_bound_services.h"
#include "startup/frame_waiter.h"
#include "ui_services/action_host.h"
#include "startup/workspace_swap.h"
#include "startup/workspace_swap_runner.h"
#include "store/engine/app_database.h"
#include "store/swap/workspace_swap_steps.h"
#include "platform/task_scope.h"
#include "startup/workspace.h"

namespace vellumo {
namespace {

using L = ServiceLocator;

// `object`, keeping `owners` (what it borrows) until it has gone.
template <typename T, typename... Owners>
std::shared_ptr<T> keeping(std::shared_ptr<T> object, std::shared_ptr<Owners>... owners) {
  // Read before `object` is moved into the deleter. The returned pointer's deleter holds the real
  // owner and the lenders: it resets the object first, and the lenders are released only when the
  // deleter itself is destroyed. The runner, for example, is gone before the swap it refers to.
  T* raw = object.get();
  return std::shared_ptr<T>(raw, [object = std::move(object), ... owners = std::move(owners)](T*) mutable {
    object.reset();
  });
}

// Holds what the runner's steps borrow for the program's life.
struct SwapParts {
  std::unique_ptr<WindowFrameSource> frames;
  // Declared after `frames`, which it refers to, so that it is destroyed first.
  std::unique_ptr<FrameWaiter> waiter;
  TaskScope scope;  // last: ends before the members above go
};

// The sync of the workspace a swap opened; the workspace lives as long as
// the start runs.
QCoro::Task<void> startSync(std::shared_ptr<Workspace> workspace) {
  // The workspace is taken by value, so the coroutine's frame keeps it alive while the start is
  // suspended.
  auto starting = workspace->startSync();
  co_await std::move(starting);
}

WorkspaceSwapRunner::Steps swapSteps(L& services, QMainWindow& window, AppComposition& composition,
                                     std::shared_ptr<SwapParts> parts) {
  // The steps look up their services when they run, not here, so a step after the reopen gets the
  // workspace that is current then. Those that are coroutine lambdas read their captures from the
  // closure and not from the coroutine's frame, so these Steps must stay alive until a running
  // step has finished.
  WorkspaceSwapRunner::Steps steps;
  L* container = &services;
  steps.resetDesktopState = [container]() -> QCoro::Task<void> {
    auto prefs = container->get<PreferenceStore>();
    std::shared_ptr<OpenEditorCache> editors = container->get<OpenEditorCache>();
    // This copy of the shared pointer keeps the editor cache alive while its editors close;
    // `prefs`, passed on as a raw pointer, is likewise held by the frame until the reset is done.
    std::function<QCoro::Task<void>()> closeEditors = [editors] { return editors->closeAll(); };
    auto resetting = WorkspaceSwapSteps::resetDesktopState(prefs.get(), closeEditors);
    co_await std::move(resetting);
  };
  QPointer<QMainWindow> held = &window;
  steps.twoFrames = [held, parts]() -> QCoro::Task<void> {
    // AppDialogs of the old workspace go with it; their flows see them closed.
    if (held) {
      auto* overlays = kits::OverlayHost::of(held);
      // Pops until the host reports nothing left, so stacked dialogs all close. When the window
      // has gone this part is skipped and only the wait remains.
      while (overlays->pop()) {
      }
    }
    auto waiting = parts->waiter->twoFrames();
    co_await std::move(waiting);
  };
  AppComposition* gate = &composition;
  steps.backgroundSettled = [gate] { return gate->backgroundSettled(); };
  steps.stopSync = [container]() -> QCoro::Task<void> {
    // Nothing of sync reaches the database once it closes.
    const std::shared_ptr<Workspace> workspace = container->get<CurrentWorkspace>()->get();
    auto stopping = workspace->stopSync();
    co_await std::move(stopping);
  };
  steps.closeDatabase = [container]() -> QCoro::Task<void> {
    // Held by the frame, so the database object outlasts its own closing even if the container
    // lets go of it meanwhile.
    auto database = container->get<AppDatabase>();
    auto closing = database->closeQuietly();
    co_await std::move(closing);
  };
  steps.reopen = [container]() -> QCoro::Task<void> {
    auto bound = container->get<DatabaseBoundServices>();
    auto reopening = bound->reinitialise(DatabaseBoundServices::Reason::workspaceSwap);
    co_await std::move(reopening);
  };
  steps.startSync = [container, parts] {
    // Started in the scope and not awaited: the swap does not wait for the sync to come up, and
    // the scope ends the task together with the parts.
    parts->scope.start(startSync(container->get<CurrentWorkspace>()->get()), "sync");
  };
  return steps;
}

}  // namespace

RestorePieces RestoreComposition::install(L& services, QMainWindow& window, AppComposition& composition) {
  auto parts = std::make_shared<SwapParts>();
  // The window's handle is read once, here. Qt returns null for it until the native window exists,
  // so the window must have been created before install is called.
  parts->frames = std::make_unique<WindowFrameSource>(window.windowHandle());
  parts->waiter = std::make_unique<FrameWaiter>(*parts->frames);
  auto steps = swapSteps(services, window, composition, parts);
  // The steps are copied into the factory and again into the runner; the copies share one
  // SwapParts, and with it one waiter and one scope.
  services.registerLazySingleton<WorkspaceSwapRunner>([steps, parts](L& l) {
    auto swap = l.get<WorkspaceSwap>();
    return keeping(std::make_shared<WorkspaceSwapRunner>(*swap, steps), swap, parts);
  });
  services.registerLazySingleton<BackupOpener>([](L& l) {
    auto folders = l.get<AppFolders>();
    return keeping(std::make_shared<BackupOpener>(*folders), folders);
  });
  services.registerLazySingleton<RestoreService>([](L& l) {
    auto folders = l.get<AppFolders>();
    auto clock = l.get<Clock>();
    auto system = l.get<SystemChannel>();
    // A plain pointer is enough for the callbacks, because the container outlives the services it
    // holds. They need it to fetch the database and the runner at the time of use.
    L* container = &l;
    RestoreService::Collaborators c;
    c.freeSpace = [system] { return system->freeSpace(); };
    c.makeBackup = [container, folders, clock](std::filesystem::path folder, CancelToken& cancel,
                                                std::function<void(double)> progress) -> QCoro::Task<std::filesystem::path> {
      // Fetched for each backup, since a swap reopens the database and a pointer kept from an
      // earlier time could be to a closed one. `cancel` is only a reference, so the caller must
      // keep the token until this task ends.
      auto database = container->get<AppDatabase>();
      // Cuts the time to whole microseconds, the precision the writer is given: 1,234,567 ns past
      // a second becomes 1,234 µs.
      const auto now = std::chrono::time_point_cast<std::chrono::microseconds>(clock->now());
      auto writing = UndoCopyWriter::write(*database, folders->subfolder("attachments"), std::move(folder), cancel,
                                           std::move(progress), now);
      co_return co_await std::move(writing);
    };
    c.swapIn = [container, folders, system](std::filesystem::path prepared, std::int64_t count,
                                            bool undoKept) -> QCoro::Task<bool> {
      auto runner = container->get<WorkspaceSwapRunner>();
      // The support folder is the default. Only a directory actually named by the system replaces
      // it; if the question throws, the assignment is never reached and the restore goes on with
      // the default.
      std::filesystem::path deviceFolder = folders->supportFolder();
      try {
        const std::string asked = system->deviceIdDirectory();
        if (!asked.empty()) deviceFolder = asked;
      } catch (...) {
      }
      auto swapping = runner->restoreFrom(folders->supportFolder(), deviceFolder, std::move(prepared),
                                          static_cast<int>(count), undoKept);
      co_return co_await std::move(swapping);
    };
    return keeping(std::make_shared<RestoreService>(*folders, *clock, std::move(c)), folders, clock);
  });
  services.registerLazySingleton<RestoreUndo>([](L& l) {
    auto service = l.get<RestoreService>();
    auto opener = l.get<BackupOpener>();
    return keeping(std::make_shared<RestoreUndo>(*service, *opener), service, opener);
  });
  // Asking for the flow also builds the opener, the service and the undo if they do not exist yet.
  // They are singletons, so the flow and the undo work on the same RestoreService.
  services.registerLazySingleton<RestoreFlow>([](L& l) {
    auto opener = l.get<BackupOpener>();
    auto service = l.get<RestoreService>();
    auto undo = l.get<RestoreUndo>();
    auto notices = l.get<ActionHost>();
    return keeping(std::make_shared<RestoreFlow>(RestoreFlow::Parts{*opener, *service, *undo, *notices, {}}), opener,
                   service, undo, notices);
  });
  // No service is built here; each provider builds its own on the first call. All three are set,
  // so none of the "empty" cases of RestorePieces applies.
  return RestorePieces{services.provider<WorkspaceSwapRunner>(), services.provider<RestoreFlow>(),
                       services.provider<RestoreUndo>()};
}

}  // namespace vellumo
