// CompositionRoot: the program's composition, from an empty container to the
// running app. start() runs the fixed start-up sequence, which fills the
// container and shows the window; then the lifecycle listener is wired and
// the database is opened in the background, never before the first frame.
//
// The host keeps only what belongs to the process: the application object,
// the command line, the single instance and the window.
//
// UI thread only. Lives until the event loop has ended; its destructor
// releases the container's services while the application object still
// exists (the database worker and the timers need it to stop cleanly).
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QFont>

#include <QPointer>

#include "startup/ui/program_pieces.h"
#include "startup/ui/startup_sequence.h"
#include "platform/subscription.h"
#include "platform/task_scope.h"

class QGuiApplication;
class QMainWindow;
class QWidget;

namespace vellumo {

class AppComposition;
class AppRootAppearance;
class AppRootView;
class DesktopLayoutController;
class RootWindowServices;
class StartPhaseScreens;
class WorkspaceSwap;
class WorkspaceSwapFollower;

class CompositionRoot {
 public:
  // `environment.services` is the container to fill; it and `app` must
  // outlive the root.
  CompositionRoot(QGuiApplication& app, StartupSequence::Environment environment);
  ~CompositionRoot();
  CompositionRoot(const CompositionRoot&) = delete;
  CompositionRoot& operator=(const CompositionRoot&) = delete;

  // Starts the composition on `window`, which must outlive the root; returns
  // at once.
  void start(QMainWindow& window);

  // Empty until the start-up sequence has run.
  AppComposition* composition() const { return composition_.get(); }
  // The app root over the window; null until the start-up sequence has run.
  AppRootView* appRoot() const;
  // The settings state's side of the app root; null until the start-up
  // sequence has run.
  AppRootAppearance* appearance() const { return appearance_.get(); }
  // The desktop layout's one owner while the root lives (made from the
  // layout read at start, fed with the window's placements); null until
  // the start-up sequence has run.
  DesktopLayoutController* desktopLayout() const;

 private:
  QCoro::Task<void> run(QMainWindow& window);
  QCoro::Task<void> startLock(QMainWindow& window);
  QCoro::Task<void> prepare();
  void showAppRoot(QMainWindow& window);
  void followSettings(QMainWindow& window);
  void followTextTheme(QMainWindow& window);
  void followTextZoom();
  void followTelemetryContext();
  void startWindowServices(QMainWindow& window);
  void followWorkspaceSwap();

  QGuiApplication& app_;
  ServiceLocator& services_;
  const Clock* clock_;
  TimerSource* timers_;
  std::function<void()> workspaceFrame_;
  StartupSequence sequence_;
  std::unique_ptr<AppRootAppearance> appearance_;
  std::unique_ptr<AppComposition> composition_;
  // What the root builds over the window for the screens it composes.
  ProgramPieces pieces_;
  std::unique_ptr<RootWindowServices> windowServices_;
  Subscription fontWatch_;
  Subscription telemetryWatch_;
  std::function<void()> applyTextTheme_;
  std::optional<QFont> appFont_;
  QPointer<QWidget> root_;  // the AppRootView
  std::shared_ptr<StartPhaseScreens> screens_;
  std::shared_ptr<WorkspaceSwap> swap_;
  std::unique_ptr<WorkspaceSwapFollower> swapFollower_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
