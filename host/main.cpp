// The desktop host: creates the application, makes sure one instance runs per
// user and data folder, and opens the main window around the app's root view.
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app_delegate.h"
#include "command_line.h"
#include "log/app_folders.h"
#include "kits/fenwyk/reduced_motion_source.h"
#include "main_window.h"
#include "native_plugins.h"
#include "platform/clock.h"
#include "platform/deep_link_source.h"
#include "platform/device_info.h"
#include "platform/method_channel.h"
#include "platform/platform_preferences.h"
#include "platform/package_info.h"
#include "platform/service_locator.h"
#include "platform/timer_source.h"
#include "single_instance.h"
#include "startup/app_root_state.h"
#include "startup/ui/app_root_view.h"
#include "startup/ui/composition_root.h"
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

// With VELLUMO_REPORT_FIRST_FRAME set, the workspace's first drawn frame is
// announced too, so a benchmark can time start to a usable workspace.
std::function<void()> workspaceFrameReport() {
  if (!std::getenv("VELLUMO_REPORT_FIRST_FRAME")) return {};
  return [] {
    std::fputs("vellumo: workspace frame\n", stderr);
    std::fflush(stderr);
  };
}

// With VELLUMO_TEST_SHOW_ABOUT set, the app root's About command runs once
// the workspace is shown, so a test under a display can see the dialog
// without a menu to choose it from.
void showAboutWhenReady(vellumo::CompositionRoot& composition) {
  if (!std::getenv("VELLUMO_TEST_SHOW_ABOUT")) return;
  auto* poll = new QTimer(QCoreApplication::instance());
  QObject::connect(poll, &QTimer::timeout, [poll, &composition] {
    vellumo::AppRootView* root = composition.appRoot();
    if (!root || !root->state()) return;
    poll->stop();
    poll->deleteLater();
    root->state()->about();
  });
  poll->start(200);
}

}  // namespace

int main(int argc, char** argv) {
  vellumo::VellumoApplication app(argc, argv);
  vellumo::VellumoApplication::setApplicationName("Vellumo");
  vellumo::VellumoApplication::setApplicationVersion(QString::fromLatin1(vellumo::PackageInfo::kVersion));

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

  // The composition fills the container, runs the fixed start-up sequence,
  // which ends by showing the window, and then opens the database in the
  // background.
  vellumo::CompositionRoot composition(
      app, {folders, std::make_shared<vellumo::QSettingsPreferences>(), std::make_shared<vellumo::SystemDeviceInfo>(),
            std::make_shared<vellumo::kits::SystemReducedMotionSource>(), &vellumo::ServiceLocator::instance(),
            &vellumo::SystemClock::instance(), &vellumo::QtTimerSource::instance(), vellumo::SystemLanguages::current(),
            firstFrameReport(), workspaceFrameReport()});
  composition.start(window);
  showAboutWhenReady(composition);

  return app.exec();
}
