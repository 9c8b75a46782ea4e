// The desktop host: creates the application, makes sure one instance runs per
// user and data folder, and opens the main window around the app's root view.
#include <QDir>
#include <QWidget>

#include <memory>

#include "app_delegate.h"
#include "command_line.h"
#include "diagnostics/app_folders.h"
#include "diagnostics/diagnostic_log.h"
#include "kits/fenwyk/reduced_motion_source.h"
#include "main_window.h"
#include "native_plugins.h"
#include "platform/clock.h"
#include "platform/deep_link_source.h"
#include "platform/detached_task.h"
#include "platform/device_info.h"
#include "platform/method_channel.h"
#include "platform/platform_preferences.h"
#include "platform/service_locator.h"
#include "platform/timer_source.h"
#include "single_instance.h"
#include "startup/ui/startup_sequence.h"
#include "startup/ui/vellumo_application.h"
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
  vellumo::VellumoApplication app(argc, argv);
  vellumo::VellumoApplication::setApplicationName("Vellumo");
  vellumo::VellumoApplication::setApplicationVersion("0.2.0");

  auto folders = std::make_shared<vellumo::AppFolders>();
  const QStringList arguments = vellumo::VellumoApplication::arguments().mid(1);

  vellumo::SingleInstance instance(
      vellumo::SingleInstance::socketName(QString::fromStdString(folders->supportFolder().string())));
  if (instance.forwardToRunning(arguments, QDir::currentPath())) return 0;
  instance.listen();

  vellumo::AppDelegate delegate(vellumo::DeepLinkSource::instance());
  QObject::connect(&instance, &vellumo::SingleInstance::argumentsReceived,
                   [&](const QStringList& received, const QString& workingDirectory) {
                     delegate.openUrls(vellumo::urlsFromArguments(received, workingDirectory));
                   });

  vellumo::MainWindow window;
  vellumo::PluginRegistry plugins;
  auto* root = new QWidget;
  root->setObjectName("vellumo-root");
  window.setUp(root, &delegate, plugins, vellumo::ChannelMessenger::instance());

  // What this start was asked to open waits in the queue until the
  // application library takes it.
  delegate.openUrls(vellumo::urlsFromArguments(arguments, QDir::currentPath()));

  // The fixed start-up sequence ends by showing the window; the database is
  // opened after that, in the background.
  auto motion = std::make_shared<vellumo::kits::SystemReducedMotionSource>();
  vellumo::StartupSequence startup({folders, std::make_shared<vellumo::QSettingsPreferences>(),
                                    std::make_shared<vellumo::SystemDeviceInfo>(), motion,
                                    &vellumo::ServiceLocator::instance(), &vellumo::SystemClock::instance(),
                                    &vellumo::QtTimerSource::instance(), vellumo::SystemLanguages::current()});
  std::unique_ptr<vellumo::AppDatabase> database;
  auto starting = [&]() -> QCoro::Task<void> {
    auto sequence = startup.run(window);
    co_await std::move(sequence);
    database = vellumo::AppDatabase::connect(*folders);
    auto opening = openDatabaseInStages(*database, *folders);
    co_await std::move(opening);
  };
  vellumo::startDetached(starting(), "prepare");

  const int result = app.exec();
  return result;
}
