#include "startup/ui/data_tools_registration.h"

#include "backup/data_tools_erase.h"
#include "backup/ui/data_tools_controller.h"
#include "backup/ui/qt_backup_save_panel.h"
#include "diagnostics/app_folders.h"
#include "diagnostics/diagnostic_log.h"
#include "diagnostics/file_log_sink.h"
#include "diagnostics/telemetry.h"
#include "editor/engine/open_editor_cache.h"
#include "platform/clock.h"
#include "platform/preference_store.h"
#include "platform/service_locator.h"
#include "platform/task_scope.h"
#include "platform/url_opener.h"
#include "store/engine/app_database.h"

namespace vellumo {
namespace {

std::shared_ptr<DataToolsController> makeController(ServiceLocator& l) {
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
  if (l.isRegistered<NoticeSink>()) with.notices = l.get<NoticeSink>();
  if (l.isRegistered<UrlOpener>()) with.urls = l.get<UrlOpener>();
  with.eraseWork = [support, prefs = l.get<PreferenceStore>()] {
    return std::make_shared<EraseAllWork>(support, *prefs,
                                          std::dynamic_pointer_cast<FileLogSink>(DiagnosticLog::sink()));
  };
  if (l.isRegistered<OpenEditorCache>()) {
    with.flushEditors = [&l]() -> QCoro::Task<void> {
      auto editors = l.get<OpenEditorCache>();
      auto flushing = editors->flushAll();
      co_await std::move(flushing);
    };
  }
  if (l.isRegistered<Telemetry>()) {
    with.startTrace = [&l](PerfTrace trace) { return l.get<Telemetry>()->startTrace(trace); };
  }
  with.supportFolder = support;
  with.tmpFolder = support / "tmp";
  with.clock = clock.get();
  with.platform = "linux";
  return DataToolsController::create(std::move(with));
}

}  // namespace

std::shared_ptr<DataToolsController> DataToolsRegistration::controller(ServiceLocator& services) {
  if (!services.isRegistered<DataToolsController>()) {
    services.registerLazySingleton<DataToolsController>([](ServiceLocator& l) { return makeController(l); });
  }
  return services.get<DataToolsController>();
}

void DataToolsRegistration::bindCommands(AppCommands& commands, ServiceLocator& services, QPointer<QWidget> view,
                                         const TaskScope& scope) {
  if (!services.isRegistered<AppFolders>() || !services.isRegistered<Clock>()) return;
  ServiceLocator* locator = &services;
  commands.backup = [locator, view, &scope] {
    if (!view) return;
    auto tools = controller(*locator);
    scope.start(tools->backup(view).then([](bool) {}), "backup");
  };
  commands.restore = [locator, view, &scope] {
    if (!view) return;
    auto tools = controller(*locator);
    scope.start(tools->restore(view), "restore");
  };
}

}  // namespace vellumo
