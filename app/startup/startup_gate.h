// StartupGate: opens the database in stages when the app root starts and,
// once it is ready, starts the background work that needs it.
//
// The app root keeps a StartupGateState and hands the gate a weak reference
// to it: when the root goes away while the opener still runs, the gate stops
// without touching it. The background work it starts borrows what the
// gate's steps borrow (the container's services, the clock, the timers):
// whoever lets those go first awaits settled(). The once-flags live in that state, so a gate run again
// (after a workspace swap or a migration retry) neither subscribes to the
// account twice nor starts sync again.
//
// UI thread only.
#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/task_group.h"
#include "store/engine/database_open_result.h"

namespace vellumo {

class AppDatabase;
class AppFolders;

enum class DesktopAppStatus { preparing, ready, migrationFailed };

struct StartupGateState {
  DesktopAppStatus phase = DesktopAppStatus::preparing;
  // With migrationFailed: why the database could not be opened, for the
  // failure screen's texts.
  DatabaseOpenFailure failure = DatabaseOpenFailure::none;
  // Called after each phase change the gate makes (the app root rebuilds).
  std::function<void(DesktopAppStatus)> phaseChanged;
  // The account subscription of this app root, once made; it lives as long
  // as the state.
  std::shared_ptr<void> accountSubscription;
  bool syncStarted = false;
};

class StartupGate {
 public:
  // What the gate runs, each a narrow callback over the service that does it.
  struct Steps {
    // A new staged opener's call; it reports its own failures in the result.
    std::function<QCoro::Task<DatabaseOpenResult>()> openDatabase;
    // One maintenance run, started without waiting for it.
    std::function<QCoro::Task<void>()> runMaintenance;
    // The incoming-links service's start (it runs once by itself).
    std::function<void()> startIncomingLinks;
    // One telemetry snapshot.
    std::function<QCoro::Task<void>()> recordSnapshot;
    // Subscribes `onUserChanged` to the signed-in user; the result keeps the
    // subscription alive.
    std::function<std::shared_ptr<void>(std::function<void()> onUserChanged)> subscribeAccount;
    // The account-and-sync controller's start.
    std::function<QCoro::Task<void>()> startSync;
  };

  explicit StartupGate(Steps steps);

  // The opening step over a new staged opener per call; the three are
  // borrowed and must outlive every call.
  static std::function<QCoro::Task<DatabaseOpenResult>()> stagedOpening(AppDatabase& database, AppFolders& folders,
                                                                        const Clock& clock);

  // Opens the database and sets the phase: ready, or migrationFailed when
  // the migration failed or the opener call itself failed (logged under
  // "prepare"). Only when ready starts maintenance, the incoming links, the
  // snapshot, the account subscription and sync (the last two once per
  // state). Never fails; the work it starts may still run when it completes.
  QCoro::Task<void> prepare(std::weak_ptr<StartupGateState> state);

  // Completes once every piece of background work this gate started (also
  // by a sign-in change) has ended and let go of what it held, even when
  // the gate itself is gone by then.
  QCoro::Task<void> settled() const { return background_.settled(); }

 private:
  static void startBackgroundWork(const std::shared_ptr<Steps>& steps, const TaskGroup& background,
                                  StartupGateState& state);

  std::shared_ptr<Steps> steps_;
  TaskGroup background_;
};

}  // namespace vellumo
