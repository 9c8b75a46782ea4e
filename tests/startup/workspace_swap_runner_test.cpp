// The workspace swap's order of steps, its faults, and a restore's swap on
// real files under a live database.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "log/app_folders.h"
#include "startup/database_bound_services.h"
#include "startup/workspace_swap_runner.h"
#include "store/engine/app_database.h"
#include "store/sqlite_cli.h"
#include "support/await_task.h"
#include "support/manual_gate.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;
using testing::awaitTask;
using testing::cliScalar;
using testing::cliScript;

using Step = WorkspaceSwapRunner::Step;

// Checks the workspace swap in two halves. SwapOrder hands the runner steps that write their names
// into one shared list, so a test reads the call order, the published kind and the outcome without
// touching a file. RestoreSwap hands it steps that close and reopen real databases, then reads the
// files to see which workspace is live. In both, a failing close must keep the file work from
// running, while the later steps, the new generation and the stored outcome still follow.
class SwapOrder : public ::testing::Test {
 protected:
  // The name is listed before the throw, so a step that fails still counts as having run. A "*" is
  // added when a kind is published at the moment of the call, so "close" during a restore is
  // listed as "close*".
  Step recording(std::string name, bool fails = false) {
    return [this, name, fails]() -> QCoro::Task<void> {
      steps_.push_back(name + (swap_.state().kind ? "*" : ""));
      if (fails) throw std::runtime_error(name + " failed");
      co_return;
    };
  }
  // The values are positional and do not follow the run order: "reset" is given first here, yet
  // the runner calls "frames" before it. The startSync step adds no "*", so the list says nothing
  // about the kind at that point.
  WorkspaceSwapRunner::Steps all(bool closeFails = false) {
    return {recording("reset"), recording("frames"), recording("settled"), recording("stopSync"),
            recording("close", closeFails), recording("reopen"), [this] { steps_.push_back("startSync"); }};
  }
  QCoro::Task<bool> run(WorkspaceSwapRunner& runner, bool workFails = false) {
    return runner.swap(WorkspaceSwapKind::restore, recording("work", workFails),
                       SwapOutcome{SwapOutcome::Kind::restored, 3}, SwapOutcome{SwapOutcome::Kind::restoreFailed, 0});
  }

  WorkspaceSwap swap_;
  std::vector<std::string> steps_;
};

TEST_F(SwapOrder, TheStepsRunInOrderWithTheSwapScreenShownAroundTheFileWork) {
  WorkspaceSwapRunner runner(swap_, all());
  EXPECT_TRUE(awaitTask(run(runner)));
  // "*": the swap's kind is published, so no screen reads the database.
  EXPECT_EQ(steps_, (std::vector<std::string>{"frames*", "reset*", "settled*", "stopSync*", "close*", "work*",
                                              "reopen*", "startSync"}));
  EXPECT_EQ(swap_.state(), (WorkspaceSwapState{1, std::nullopt}));
  EXPECT_EQ(runner.takeOutcome(), (SwapOutcome{SwapOutcome::Kind::restored, 3}));
  // Taking the outcome clears it, so the second call has nothing left to give.
  EXPECT_EQ(runner.takeOutcome(), std::nullopt);
}

TEST_F(SwapOrder, AFailedCloseTouchesNoFileAndEveryFailureStillEndsTheSwap) {
  struct Case {
    bool closeFails;
    bool workFails;
    bool workRuns;
  };
  for (const Case c : {Case{true, false, false}, Case{false, true, true}}) {
    steps_.clear();
    WorkspaceSwapRunner runner(swap_, all(c.closeFails));
    // Both cases share swap_, so its generation runs on from 0 to 1 and then to 2, and the check
    // has to be relative.
    const auto before = swap_.state().generation;
    EXPECT_FALSE(awaitTask(run(runner, c.workFails)));
    EXPECT_EQ(std::find(steps_.begin(), steps_.end(), "work*") != steps_.end(), c.workRuns);
    EXPECT_EQ(steps_.back(), "startSync");
    EXPECT_EQ(swap_.state().generation, before + 1);
    EXPECT_FALSE(swap_.state().kind);
    EXPECT_EQ(runner.takeOutcome(), (SwapOutcome{SwapOutcome::Kind::restoreFailed, 0}));
    EXPECT_FALSE(runner.isSwapping());
  }
}

TEST_F(SwapOrder, ASecondSwapWhileOneRunsChangesNothing) {
  testing::ManualGate<bool> framesDrawn;
  WorkspaceSwapRunner::Steps steps = all();
  steps.twoFrames = [&]() -> QCoro::Task<void> {
    auto waiting = framesDrawn.wait();
    co_await std::move(waiting);
  };
  WorkspaceSwapRunner runner(swap_, steps);
  auto first = run(runner);
  EXPECT_TRUE(runner.isSwapping());
  // The second call has to return while the gate is still shut; if it queued behind the first,
  // nothing here would let it finish.
  EXPECT_FALSE(awaitTask(run(runner)));
  EXPECT_EQ(swap_.state().generation, 0u);
  framesDrawn.open(true);
  EXPECT_TRUE(awaitTask(std::move(first)));
  EXPECT_EQ(swap_.state().generation, 1u);
  EXPECT_EQ(std::count(steps_.begin(), steps_.end(), "work*"), 1);
}

// A live database with unsaved-to-sync changes, a prepared folder from a
// backup whose own outbox was not empty.
class RestoreSwap : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = AppDatabase::connect(folders_);
    awaitTask(database_->run([](SqlSession& session) {
      session.execute("INSERT INTO meta (key, value) VALUES ('workspace', 'old')");
    }));
    fs::create_directories(prepared() / "attachments");
    // One outbox row, one parked wait and two sync_meta keys go in, so the reopen step has
    // something to clear and one key, hlc_device, to keep.
    cliScript(prepared() / "vellumo.sqlite",
              "CREATE TABLE meta (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL);"
              "INSERT INTO meta VALUES ('workspace', 'new');"
              "CREATE TABLE sync_meta (key TEXT NOT NULL PRIMARY KEY, value TEXT NOT NULL);"
              "INSERT INTO sync_meta VALUES ('hlc_device', 'kept'), ('sync_cursor', '9');"
              "CREATE TABLE sync_outbox (entity TEXT NOT NULL, uid TEXT NOT NULL, enqueued_at INTEGER NOT NULL,"
              " batch_id TEXT, changed_after_send INTEGER NOT NULL DEFAULT 0);"
              "INSERT INTO sync_outbox VALUES ('page', 'p1', 1, NULL, 0);"
              "CREATE TABLE sync_parked_waits (entity TEXT NOT NULL, uid TEXT NOT NULL, parent_entity TEXT NOT NULL,"
              " parent_uid TEXT NOT NULL, PRIMARY KEY (entity, uid));"
              "INSERT INTO sync_parked_waits VALUES ('block', 'b1', 'page', 'p9');");
    std::ofstream(prepared() / "attachments" / "new.png") << "new";
  }
  fs::path support() { return root_ / "support"; }
  fs::path prepared() { return root_ / "support" / "tmp" / "restore-1" / "prepared"; }

  // Only close and reopen are set. The remaining steps keep their defaults, and the runner has to
  // get through the swap without them.
  WorkspaceSwapRunner::Steps steps(bool closeFails) {
    WorkspaceSwapRunner::Steps s;
    s.closeDatabase = [this, closeFails]() -> QCoro::Task<void> {
      if (closeFails) throw std::runtime_error("the engine refused to close");
      auto closing = database_->closeQuietly();
      co_await std::move(closing);
    };
    // Runs after a failed close as well, and then opens the old file a second time beside
    // database_. The sync bookkeeping is cleared before the step ends.
    s.reopen = [this]() -> QCoro::Task<void> {
      reopened_ = AppDatabase::connect(folders_);
      auto clearing = DatabaseBoundServices::resetSyncBookkeeping(*reopened_);
      co_await std::move(clearing);
    };
    return s;
  }

  // The order matters: folders_ is built from root_, and the folder is destroyed last, after both
  // databases that live in it.
  testing::TempFolder root_;
  AppFolders folders_{root_ / "support"};
  std::unique_ptr<AppDatabase> database_;
  std::unique_ptr<AppDatabase> reopened_;
  WorkspaceSwap swap_;
};

TEST_F(RestoreSwap, TheNewFilesReplaceTheClosedDatabaseAndTheOutboxIsEmpty) {
  WorkspaceSwapRunner runner(swap_, steps(false));
  EXPECT_TRUE(awaitTask(runner.restoreFrom(support(), support(), prepared(), 4)));
  awaitTask(reopened_->closeQuietly());
  const fs::path live = support() / "vellumo.sqlite";
  EXPECT_EQ(cliScalar(live, "SELECT value FROM meta WHERE key = 'workspace'"), "new");
  EXPECT_EQ(cliScalar(live, "SELECT count(*) FROM sync_outbox"), "0");
  EXPECT_EQ(cliScalar(live, "SELECT count(*) FROM sync_parked_waits"), "0");
  // A surviving sync_cursor would show up as a second name in the joined list, so the lone
  // hlc_device proves that just this key was kept.
  EXPECT_EQ(cliScalar(live, "SELECT group_concat(key) FROM sync_meta"), "hlc_device");
  EXPECT_TRUE(fs::exists(support() / "attachments" / "new.png"));
  EXPECT_EQ(runner.takeOutcome(), (SwapOutcome{SwapOutcome::Kind::restored, 4}));
  EXPECT_EQ(swap_.state().generation, 1u);
}

TEST_F(RestoreSwap, ACloseThatFailsKeepsTheOldWorkspaceWhole) {
  WorkspaceSwapRunner runner(swap_, steps(true));
  EXPECT_FALSE(awaitTask(runner.restoreFrom(support(), support(), prepared(), 4)));
  // The close step threw before it reached database_, so the test closes that connection itself,
  // next to the one the reopen step made.
  awaitTask(database_->closeQuietly());
  awaitTask(reopened_->closeQuietly());
  EXPECT_EQ(cliScalar(support() / "vellumo.sqlite", "SELECT value FROM meta WHERE key = 'workspace'"), "old");
  EXPECT_TRUE(fs::exists(prepared() / "vellumo.sqlite"));
  EXPECT_EQ(runner.takeOutcome(), (SwapOutcome{SwapOutcome::Kind::restoreFailed, 0}));
  // The generation moves on although no file was replaced.
  EXPECT_EQ(swap_.state().generation, 1u);
}

}  // namespace
}  // namespace vellumo
