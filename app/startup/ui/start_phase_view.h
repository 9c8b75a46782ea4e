// StartPhaseView: what the window's root shows for the start-up gate's
// phase: nothing while the database opens, the failure screen when it could
// not be opened (its retry runs the gate again), and the workspace area with
// the notice about crash reports once it is ready.
//
// UI thread only.
#pragma once

#include <functional>
#include <memory>

#include <QCoroTask>

#include "platform/task_scope.h"
#include "startup/startup_gate.h"

class QWidget;

namespace vellumo {

class ServiceLocator;
class TimerSource;
namespace kits {
class TyToaster;
}

class StartPhaseView {
 public:
  struct Hooks {
    // One run of the start-up gate.
    std::function<QCoro::Task<void>()> prepare;
    // The gate's state after a run.
    std::function<const StartupGateState&()> state;
  };

  // `root` is the window's root widget; it, `services` and `timers` must
  // outlive the view.
  StartPhaseView(QWidget& root, ServiceLocator& services, TimerSource& timers, Hooks hooks);
  ~StartPhaseView();

  // Runs the gate and shows the phase it reached.
  QCoro::Task<void> run();

 private:
  void show(const StartupGateState& state);
  void showFailure(DatabaseOpenFailure failure);
  void showWorkspace();
  void replace(QWidget* view);
  void retry();

  QWidget& root_;
  ServiceLocator& services_;
  Hooks hooks_;
  std::unique_ptr<kits::TyToaster> toaster_;
  QWidget* current_ = nullptr;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
