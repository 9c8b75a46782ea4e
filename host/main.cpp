// The desktop host: creates the application, makes sure one instance runs per
// user and data folder, and opens the main window around the app's root view.
#include <QDir>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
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
#include "startup/app_lifecycle_listener.h"
#include "startup/qt_lifecycle_adapter.h"
#include "startup/startup_gate.h"
#include "startup/startup_gate_steps.h"
#include "startup/ui/startup_sequence.h"
#include "startup/ui/vellumo_application.h"

namespace {

// With VELLUMO_REPORT_FIRST_FRAME set, the first drawn frame is announced on
// stderr, so a benchmark can time process start to first frame.
std::function<void()> firstFrameReport() {
  if (!std::getenv("VELLUMO_REPORT_FIRST_FRAME")) return {};
  return [] {
    std::fputs("vellumo: first frame\n", stderr);
    std::fflush(stderr);
  };
}

// What the start-up gate reached, for the log.
const char* phaseCode(vellumo::StartPhase phase) {
  switch (phase) {
    case vellumo::StartPhase::ready: return "database_ready";
    case vellumo::StartPhase::migrationFailed: return "database_migration_failed";
    case vellumo::StartPhase::preparing: break;
  }
  return "database_preparing";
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
                                    &vellumo::QtTimerSource::instance(), vellumo::SystemLanguages::current(),
                                    firstFrameReport()});
  // The root's state lives as long as the program: the gate's once-flags
  // are kept there for any later run.
  auto gateState = std::make_shared<vellumo::StartupGateState>();
  gateState->phaseChanged = [](vellumo::StartPhase phase) { vellumo::DiagnosticLog::info("startup", phaseCode(phase)); };
  vellumo::ServiceLocator& services = vellumo::ServiceLocator::instance();
  std::unique_ptr<vellumo::StartupGate> gate;
  std::shared_ptr<vellumo::AppLockLifecycle> lockLifecycle;
  std::unique_ptr<vellumo::AppLifecycleListener> lifecycle;
  std::unique_ptr<vellumo::QtLifecycleAdapter> lifecycleStates;
  auto starting = [&]() -> QCoro::Task<void> {
    auto sequence = startup.run(window);
    co_await std::move(sequence);
    // The lock hears the lifecycle once it is in the build.
    if (services.isRegistered<vellumo::AppLockLifecycle>()) {
      lockLifecycle = services.get<vellumo::AppLockLifecycle>();
      lifecycle = std::make_unique<vellumo::AppLifecycleListener>(*lockLifecycle, services);
      lifecycleStates = std::make_unique<vellumo::QtLifecycleAdapter>(
          app, [listener = lifecycle.get()](vellumo::AppLifecycleState state) { listener->onLifecycleChanged(state); });
    }
    // The database opens after the first frame is on its way, never before.
    gate = std::make_unique<vellumo::StartupGate>(vellumo::startupGateSteps(services));
    auto preparing = gate->prepare(gateState);
    co_await std::move(preparing);
  };
  vellumo::startDetached(starting(), "prepare");

  const int result = app.exec();
  // The services go while the application object still exists: the
  // database worker and the timers need it to stop cleanly.
  services.clear();
  return result;
}
