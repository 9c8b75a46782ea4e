#include "startup/ui/data_tools_registration.h"

#include "backup/data_tools_erase.h"
#include "backup/ui/data_tools_controller.h"
#include "backup/ui/qt_backup_save_panel.h"
#include "backup/ui/restore_flow.h"
#include "log/app_folders.h"
#include "log/diagnostic_log.h"
#include "log/file_log_sink.h"
#include "diagnostics/telemetry.h"
#include "editor/engine/open_editor_cache.h"
#include "platform/clock.h"
#include "platform/preference_store.h"
#include "platform/service_locator.h"
#include "platform/task_scope.h"
#include "platform/external_links.h"
#include "settings/reminder/backup_reminder_store.h"
#include "startup/workspace_swap_runner.h"
#include "store/engine/app_database.h"

namespace vellumo {
namespace {

// The data tools' restore and undo run the restore flow, looked up when
// they start (it is made with the first of them).
class FlowRestoreCommands final : public BackupRestoreCommands {
 public:
  using Flow = std::function<std::shared_ptr<RestoreFlow>()>;
  explicit FlowRestoreCommands(Flow flow) : flow_(std::move(flow)) {}
  QCoro::Task<void> restore(QWidget* context, std::optional<std::filesystem::path> file) override {
    std::shared_ptr<RestoreFlow> flow = flow_();
    auto running = flow->restore(QPointer<QWidget>(context), std::move(file));
    co_await std::move(running);
  }
  QCoro::Task<void> undoLastRestore(QWidget* context) override {
    std::shared_ptr<RestoreFlow> flow = flow_();
    auto running = flow->undoRestore(QPointer<QWidget>(context));
    co_await std::move(running);
  }

 private:
  Flow flow_;
};

// Erasing everything is one workspace swap: the database closes before the
// files go and a new, empty one opens after. The app root tells how a swap
// that ran ended; one refused because another swap runs fails here.
class SwapEraser final : public EraseAllData {
 public:
  using Runner = std::function<std::shared_ptr<WorkspaceSwapRunner>()>;
  explicit SwapEraser(Runner runner) : runner_(std::move(runner)) {}
  QCoro::Task<void> eraseAll(std::function<QCoro::Task<void>()> work) override {
    std::shared_ptr<WorkspaceSwapRunner> runner = runner_();
    if (runner->isSwapping()) throw std::runtime_error("swap_running");
    auto swapping = runner->swap(WorkspaceSwapKind::eraseAll, std::move(work), SwapOutcome{SwapOutcome::Kind::erased},
                                 SwapOutcome{SwapOutcome::Kind::eraseFailed});
    co_await std::move(swapping);
  }

 private:
  Runner runner_;
};

std::shared_ptr<DataToolsController> makeController(ServiceLocator& l, const RestorePieces& restore) {
  auto folders = l.get<AppFolders>();
  std::shared_ptr<Clock> clock = l.get<Clock>();
  const std::filesystem::path support = folders->supportFolder();
  DataToolsController::Collaborators with;
  // The database is looked up at each backup: a restore replaces it.
  with.backupService = [&l, support, clock] {
    return BackupService({l.get<AppDatabase>()->file(), support / "attachments", support / "tmp", clock.get()});
  };
  with.safetyCopies = [support, clock] {
    return SafetyCopyService({support / "safety", support / "attachments", support / "tmp", clock.get(),
                              BackupService::kAppVersion});
  };
  with.lock = std::make_shared<NoAppLock>();
  with.savePanel = std::make_shared<QtBackupSavePanel>();
  with.notices = l.get<NoticeSink>();
  with.urls = l.get<ExternalLinks>();
  with.eraseWork = [support, prefs = l.get<PreferenceStore>()] {
    return std::make_shared<EraseAllWork>(support, *prefs,
                                          std::dynamic_pointer_cast<FileLogSink>(DiagnosticLog::sink()));
  };
  with.flushEditors = [&l]() -> QCoro::Task<void> {
    auto editors = l.get<OpenEditorCache>();
    auto flushing = editors->flushAll();
    co_await std::move(flushing);
  };
  with.startTrace = [&l](PerfTrace trace) { return l.get<Telemetry>()->startTrace(trace); };
  if (restore.flow) with.restore = std::make_shared<FlowRestoreCommands>(restore.flow);
  if (restore.swapRunner) with.eraser = std::make_shared<SwapEraser>(restore.swapRunner);
  // The reminder keeps the time of the last saved backup (its own now).
  with.recordBackup = [reminders = l.get<BackupReminderStore>()](Clock::TimePoint) { return reminders->recordBackup(); };
  with.supportFolder = support;
  with.tmpFolder = support / "tmp";
  with.clock = clock.get();
  with.platform = "linux";
  return DataToolsController::create(std::move(with));
}

}  // namespace

void DataToolsRegistration::install(ServiceLocator& services, RestorePieces restore) {
  services.registerLazySingleton<DataToolsController>(
      [restore = std::move(restore)](ServiceLocator& l) { return makeController(l, restore); });
}

std::shared_ptr<DataToolsController> DataToolsRegistration::controller(ServiceLocator& services) {
  return services.get<DataToolsController>();
}

void DataToolsRegistration::bindCommands(AppCommands& commands, Provider<DataToolsController> tools,
                                         QPointer<QWidget> view, const TaskScope& scope) {
  commands.backup = [tools, view, &scope] {
    if (!view) return;
    auto controller = tools();
    scope.start(controller->backup(view).then([](bool) {}), "backup");
  };
  commands.restore = [tools, view, &scope] {
    if (!view) return;
    auto controller = tools();
    scope.start(controller->restore(view), "restore");
  };
}

}  // namespace vellumo
