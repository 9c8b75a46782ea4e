// The desktop host: creates the application and opens the main window.
#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

#include <memory>

#include "diagnostics/app_folders.h"
#include "diagnostics/diagnostic_log.h"
#include "diagnostics/file_log_sink.h"
#include "platform/clock.h"
#include "store/app_database.h"
#include "store/database_opener.h"

namespace {

// Opens the default database in stages off the UI thread and logs how it
// went. Nobody awaits it, so it keeps its failures to itself.
QCoro::Task<void> openDatabaseInStages(vellumo::AppDatabase& database, vellumo::AppFolders& folders) {
  try {
    vellumo::DatabaseOpener opener(database, folders, vellumo::SystemClock::instance());
    auto opening = opener.call();
    const vellumo::DatabaseOpenResult result = co_await std::move(opening);
    vellumo::DiagnosticLog::info("startup", result.ready           ? "database_ready"
                                            : result.newerVersion ? "database_newer_version"
                                                                  : "database_migration_failed");
  } catch (const std::exception& error) {
    vellumo::DiagnosticLog::record("prepare", error);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vellumo");
  QApplication::setApplicationVersion("0.2.0");

  auto folders = std::make_shared<vellumo::AppFolders>();
  vellumo::DiagnosticLog::attachSink(std::make_shared<vellumo::FileLogSink>(folders));

  QMainWindow window;
  window.setObjectName("vellumo-main-window");
  window.setWindowTitle("Vellumo");
  window.setMinimumSize(900, 600);
  window.resize(1200, 800);
  if (const QScreen* screen = window.screen()) {
    window.move(screen->availableGeometry().center() - window.rect().center());
  }
  window.show();

  std::unique_ptr<vellumo::AppDatabase> database;
  try {
    database = vellumo::AppDatabase::connect(*folders);
    QTimer::singleShot(0, &window, [&database, folders] { openDatabaseInStages(*database, *folders); });
  } catch (const std::exception& error) {
    vellumo::DiagnosticLog::record("prepare", error);
  }
  return app.exec();
}
