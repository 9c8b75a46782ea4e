// The desktop host: creates the application, makes sure one instance runs per
// user and data folder, and opens the main window around the app's root view.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "app_delegate.h"
#include "command_line.h"
#include "diagnostics/app_folders.h"
#include "diagnostics/diagnostic_log.h"
#include "diagnostics/file_log_sink.h"
#include "main_window.h"
#include "native_plugins.h"
#include "platform/clock.h"
#include "platform/deep_link_source.h"
#include "platform/detached_task.h"
#include "platform/method_channel.h"
#include "single_instance.h"
#include "store/app_database.h"
#include "store/database_opener.h"

namespace {

// Opens the default database in stages off the UI thread and logs how it went.
QCoro::Task<void> openDatabaseInStages(vellumo::AppDatabase& database, vellumo::AppFolders& folders) {
  vellumo::DatabaseOpener opener(database, folders, vellumo::SystemClock::instance());
  auto opening = opener.call();
  const vellumo::DatabaseOpenResult result = co_await std::move(opening);
  vellumo::DiagnosticLog::info("startup", result.ready          ? "database_ready"
                                          : result.newerVersion ? "database_newer_version"
                                                                : "database_migration_failed");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vellumo");
  QApplication::setApplicationVersion("0.2.0");

  auto folders = std::make_shared<vellumo::AppFolders>();
  const QStringList arguments = QApplication::arguments().mid(1);

  vellumo::SingleInstance instance(
      vellumo::SingleInstance::socketName(QString::fromStdString(folders->supportFolder().string())));
  if (instance.forwardToRunning(arguments, QDir::currentPath())) return 0;
  instance.listen();

  vellumo::DiagnosticLog::attachSink(std::make_shared<vellumo::FileLogSink>(folders));

  vellumo::AppDelegate delegate(vellumo::DeepLinkSource::instance());
  QObject::connect(&instance, &vellumo::SingleInstance::argumentsReceived,
                   [&](const QStringList& received, const QString& workingDirectory) {
                     delegate.openUrls(vellumo::urlsFromArguments(received, workingDirectory));
                   });

  vellumo::MainWindow window;
  window.setWindowTitle("Vellumo");
  window.setMinimumSize(900, 600);
  window.resize(1200, 800);
  if (const QScreen* screen = window.screen()) {
    window.move(screen->availableGeometry().center() - window.rect().center());
  }
  vellumo::PluginRegistry plugins;
  auto* root = new QWidget;
  root->setObjectName("vellumo-root");
  window.setUp(root, &delegate, plugins, vellumo::ChannelMessenger::instance());

  // What this start was asked to open waits in the queue until the
  // application library takes it.
  delegate.openUrls(vellumo::urlsFromArguments(arguments, QDir::currentPath()));

  window.show();

  std::unique_ptr<vellumo::AppDatabase> database;
  try {
    database = vellumo::AppDatabase::connect(*folders);
    QTimer::singleShot(0, &window, [&database, folders] {
      vellumo::startDetached(openDatabaseInStages(*database, *folders), "prepare");
    });
  } catch (const std::exception& error) {
    vellumo::DiagnosticLog::record("prepare", error);
  }
  return app.exec();
}
