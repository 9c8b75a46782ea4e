// The start-up gate: phases, what starts once the database is ready, and the
// once-flags of the app root.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "support/recording_log_sink.h"
#include "startup/startup_gate.h"
#include "log/app_folders.h"
#include "store/engine/app_database.h"
#include "store/sqlite_cli.h"
#include "support/await_task.h"
#include "support/manual_gate.h"
#include "support/manual_time.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Counts what the gate starts; the opener answers from a queue of results.
struct Recorder {
  // One entry for each expected run of prepare(). The opener takes front() without asking whether
  // the queue is empty, so a test must queue at least as many results as it makes runs.
  std::vector<std::function<DatabaseOpenResult()>> openings;
  std::function<void()> duringOpening;
  int maintenance = 0, links = 0, snapshots = 0, subscriptions = 0, syncStarts = 0;
  std::function<void()> userChanged;

  // The steps hold this, so the recorder must stay alive and in its place for as long as the gate
  // or a callback it handed out can still run.
  StartupGate gate() {
    StartupGate::Steps steps;
    steps.openDatabase = [this]() -> QCoro::Task<DatabaseOpenResult> {
      // Runs before the result is taken, so a test can change the world while prepare() waits for
      // the opener.
      if (duringOpening) duringOpening();
      // Copied and removed before the call: an entry that throws is used up as well, and the next
      // run goes on with the entry after it.
      auto next = openings.front();
      openings.erase(openings.begin());
      co_return next();
    };
    steps.runMaintenance = [this]() -> QCoro::Task<void> {
      ++maintenance;
      co_return;
    };
    steps.startIncomingLinks = [this] { ++links; };
    steps.recordSnapshot = [this]() -> QCoro::Task<void> {
      ++snapshots;
      co_return;
    };
    // Keeps the gate's callback so that a test can play a sign-in change itself. The pointer
    // handed back only has to be non-null; it stands for the live subscription.
    steps.subscribeAccount = [this](std::function<void()> onUserChanged) {
      ++subscriptions;
      userChanged = std::move(onUserChanged);
      return std::make_shared<int>(0);
    };
    steps.startSync = [this]() -> QCoro::Task<void> {
      ++syncStarts;
      co_return;
    };
    return StartupGate(std::move(steps));
  }
  // The order here is the order of the numbers in the case tables: maintenance, links, snapshots,
  // subscriptions, sync starts.
  std::vector<int> started() const { return {maintenance, links, snapshots, subscriptions, syncStarts}; }
};

DatabaseOpenResult ready() { return DatabaseOpenResult::readyResult(); }
DatabaseOpenResult migrationFailed() { return DatabaseOpenResult::failed(); }
// Called within the opener's coroutine, so the exception reaches the gate when it awaits the task,
// not when it calls the step.
DatabaseOpenResult openerThrows() { throw std::runtime_error("opener broke"); }

TEST(StartupGateTest, PhasesAndBackgroundWorkAcrossRuns) {
  struct Case {
    const char* name;
    std::vector<std::function<DatabaseOpenResult()>> runs;
    // The phases reported through phaseChanged, in order over all runs. The reset to preparing
    // between runs is written straight to the state and is not among them.
    std::vector<DesktopAppStatus> phases;
    // maintenance, links, snapshots, subscriptions, sync starts after all runs
    std::vector<int> started;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"ready", {ready}, {DesktopAppStatus::ready}, {1, 1, 1, 1, 1}, {}},
      {"migration failed", {migrationFailed}, {DesktopAppStatus::migrationFailed}, {0, 0, 0, 0, 0}, {}},
      // A failed opener call is no ready database: the failure screen shows.
      {"opener call fails", {openerThrows}, {DesktopAppStatus::migrationFailed}, {0, 0, 0, 0, 0}, {"prepare/"}},
      {"retry after a failed migration",
       {migrationFailed, ready},
       {DesktopAppStatus::migrationFailed, DesktopAppStatus::ready},
       {1, 1, 1, 1, 1},
       {}},
      // A gate run again after a swap subscribes and starts sync only once.
      {"run again", {ready, ready}, {DesktopAppStatus::ready, DesktopAppStatus::ready}, {2, 2, 2, 1, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::LogCapture log;
    Recorder recorder;
    recorder.openings = c.runs;
    // One state and one gate serve all runs of a case. That is how "run again" can tell the steps
    // done per run (2) from those done once (1).
    auto state = std::make_shared<StartupGateState>();
    std::vector<DesktopAppStatus> phases;
    state->phaseChanged = [&](DesktopAppStatus phase) { phases.push_back(phase); };
    StartupGate gate = recorder.gate();
    for (std::size_t run = 0; run < c.runs.size(); ++run) {
      // Puts the state back to where a first start begins, as a retry from the failure screen or a
      // swap needs it.
      state->phase = DesktopAppStatus::preparing;
      awaitTask(gate.prepare(state));
    }
    EXPECT_EQ(phases, c.phases);
    EXPECT_EQ(recorder.started(), c.started);
    EXPECT_EQ(log.entries(), c.log);
  }
}

TEST(StartupGateTest, ClosedAppRootChangesNothing) {
  Recorder recorder;
  recorder.openings = {ready};
  auto state = std::make_shared<StartupGateState>();
  bool changed = false;
  state->phaseChanged = [&](DesktopAppStatus) { changed = true; };
  std::weak_ptr<StartupGateState> weak = state;
  // Drops the only strong reference while the opener is still at work. The database then reports
  // ready, but prepare() holds just a weak pointer that no longer leads to a state, so it must
  // neither report a phase nor start a step.
  recorder.duringOpening = [&] { state.reset(); };
  StartupGate gate = recorder.gate();
  awaitTask(gate.prepare(weak));
  EXPECT_FALSE(changed);
  EXPECT_EQ(recorder.started(), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST(StartupGateTest, EverySignInChangeRecordsTheSnapshotAgain) {
  Recorder recorder;
  recorder.openings = {ready};
  auto state = std::make_shared<StartupGateState>();
  {
    // The gate ends with this block while the state and the recorder live on. The callback called
    // further down must therefore work without the gate object.
    StartupGate gate = recorder.gate();
    awaitTask(gate.prepare(state));
  }
  ASSERT_TRUE(recorder.userChanged);
  EXPECT_NE(state->accountSubscription, nullptr);
  recorder.userChanged();
  recorder.userChanged();
  // One snapshot from prepare() and one for each of the two sign-in changes.
  EXPECT_EQ(recorder.snapshots, 3);
}

// What the gate starts in the background borrows what its owner hands in:
// settled() tells the owner when nothing of it runs any more, also after the
// gate itself is gone and for a snapshot a sign-in change started.
TEST(StartupGateTest, SettlesOnceEveryBackgroundStepItStartedHasEnded) {
  testing::ManualGate<bool> maintenance, snapshot;
  // Links and sync stay unset here, so the gate has to pass over empty steps.
  StartupGate::Steps steps;
  steps.openDatabase = []() -> QCoro::Task<DatabaseOpenResult> { co_return ready(); };
  steps.runMaintenance = [&]() -> QCoro::Task<void> {
    auto waiting = maintenance.wait();
    co_await std::move(waiting);
  };
  steps.recordSnapshot = [&]() -> QCoro::Task<void> {
    auto waiting = snapshot.wait();
    co_await std::move(waiting);
  };
  std::function<void()> userChanged;
  steps.subscribeAccount = [&](std::function<void()> onUserChanged) {
    userChanged = std::move(onUserChanged);
    return std::make_shared<int>(0);
  };
  auto state = std::make_shared<StartupGateState>();
  bool settled = false;
  // Declared outside the block below because the coroutine reaches settled through this closure,
  // also after it has been suspended. The task is taken by value and so lives in the coroutine's
  // own frame.
  auto follow = [&](QCoro::Task<void> waiting) -> QCoro::Task<void> {
    co_await std::move(waiting);
    settled = true;
  };
  QCoro::Task<void> following;
  {
    StartupGate gate(std::move(steps));
    // Returns although maintenance and the first snapshot still wait at their gates: prepare()
    // starts them without awaiting their end.
    awaitTask(gate.prepare(state));
    following = follow(gate.settled());
  }
  ASSERT_TRUE(userChanged);
  EXPECT_EQ(maintenance.waiting(), 1u);
  // Ends maintenance only; the snapshot from prepare() still waits, so settled() may not finish
  // yet.
  maintenance.open(true);
  EXPECT_FALSE(settled);
  // A second snapshot, started while the first still runs, counts as well.
  userChanged();
  EXPECT_EQ(snapshot.waiting(), 2u);
  // Lets both waiting snapshots go. No event loop runs before the next check, so the end of the
  // last one must reach settled() directly.
  snapshot.open(true);
  EXPECT_TRUE(settled);
}

TEST(StartupGateTest, StagedOpeningOfARealFile) {
  struct Case {
    const char* name;
    const char* fixture;  // none: a new file; "-": bytes that are no database
    DesktopAppStatus phase;
    DatabaseOpenFailure failure;  // what the failure screen is told
  };
  const Case cases[] = {
      {"new file", nullptr, DesktopAppStatus::ready, DatabaseOpenFailure::none},
      {"older version", "v2", DesktopAppStatus::ready, DatabaseOpenFailure::none},
      {"newer version", "v5", DesktopAppStatus::migrationFailed, DatabaseOpenFailure::newerVersion},
      {"not a database", "-", DesktopAppStatus::migrationFailed, DatabaseOpenFailure::damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder temp;
    if (c.fixture && std::string_view(c.fixture) == "-") {
      // An SQLite file starts with a fixed header text. These bytes do not match it, so the
      // opening must report damage rather than a version.
      std::ofstream(temp / AppDatabase::kFileName, std::ios::binary) << std::string(8192, '\x5a');
    } else if (c.fixture) {
      // Builds the file before the database connects to it. A null fixture skips both branches and
      // leaves the folder without a database file.
      testing::buildFixture(c.fixture, temp / AppDatabase::kFileName);
    }
    AppFolders folders(temp.path());
    testing::ManualClock clock;
    auto database = AppDatabase::connect(folders);
    // Fills only the first step, the opener; the others stay empty, so the case is about phase and
    // failure alone.
    StartupGate gate({StartupGate::stagedOpening(*database, folders, clock)});
    auto state = std::make_shared<StartupGateState>();
    awaitTask(gate.prepare(state));
    EXPECT_EQ(state->phase, c.phase);
    EXPECT_EQ(state->failure, c.failure);
    // Closed within the case, before the temporary folder that holds the file goes out of scope.
    awaitTask(database->closeQuietly());
  }
}

}  // namespace
}  // namespace vellumo
