// The runner of long steps: progress, results and failures across the
// thread boundary, cancellation before and during a run, and a worker that
// ends without an answer.
#include <gtest/gtest.h>

#include <pthread.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

#include <fstream>
#include <random>

#include "backup/backup_archive.h"
#include "backup/backup_crypto.h"
#include "backup_test_tools.h"
#include "support/await_task.h"
#include "support/temp_folder.h"
#include "backup/background_task.h"
#include "backup/backup_exception.h"
#include "backup/cancel_token.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using testing::TempFolder;

// Runs the event loop until `done` or a generous limit (a hang fails).
void spinUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(BackgroundTask, ReportsProgressAndGivesTheResultFromAnotherThread) {
  const auto uiThread = QThread::currentThread();
  std::vector<double> seen;
  auto life = std::make_shared<WorkerLife>();
  const std::string result = awaitTask(BackgroundTask::run(
      [](const BackgroundWork& work) {
        for (int i = 1; i <= 4; ++i) work.progress(i / 4.0);
        return QThread::currentThread()->objectName().toStdString();
      },
      "backup-test", [&](double v) {
        EXPECT_EQ(QThread::currentThread(), uiThread);
        seen.push_back(v);
      },
      nullptr, life));
  EXPECT_EQ(result, "backup-test");
  EXPECT_EQ(seen, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
  spinUntil([&] { return life->hasEnded(); });
  EXPECT_TRUE(life->hasEnded());

  // Without any progress it completes too.
  EXPECT_EQ(awaitTask(BackgroundTask::run([](const BackgroundWork&) { return 42; }, "quiet")), 42);
  awaitTask(BackgroundTask::run([](const BackgroundWork&) {}, "nothing"));
}

TEST(BackgroundTask, AFailureKeepsItsTypeAndLaterProgressIsIgnored) {
  std::atomic<bool> failed{false};
  std::vector<double> seen;
  try {
    awaitTask(BackgroundTask::run(
        [&](const BackgroundWork& work) -> int {
          work.progress(0.1);
          failed = true;
          throw BackupException(BackupProblem::damaged);
        },
        "failing", [&](double v) { seen.push_back(v); }));
    FAIL() << "no failure";
  } catch (const BackupException& e) {
    EXPECT_EQ(e.problem(), BackupProblem::damaged);
  }
  EXPECT_EQ(seen, std::vector<double>{0.1});
  EXPECT_THROW(awaitTask(BackgroundTask::run([](const BackgroundWork&) -> int { throw std::out_of_range("x"); }, "f")),
               std::out_of_range);
}

TEST(BackgroundTask, ACancelledTokenStartsNoWorker) {
  CancelToken token;
  token.cancel();
  std::atomic<bool> ran{false};
  auto life = std::make_shared<WorkerLife>();
  try {
    awaitTask(BackgroundTask::run([&](const BackgroundWork&) { ran = true; }, "never", {}, &token, life));
    FAIL() << "ran";
  } catch (const BackupException& e) {
    EXPECT_EQ(e.problem(), BackupProblem::cancelled);
  }
  // Whoever waits for the worker to end before removing files is not kept
  // waiting for one that never started.
  EXPECT_TRUE(life->hasEnded());
  QThread::msleep(50);
  EXPECT_FALSE(ran);
}

TEST(BackgroundTask, CancellingDuringTheRunSettlesAtOnceAndStopsTheWorker) {
  CancelToken token;
  std::atomic<bool> started{false};
  std::atomic<bool> sawCancel{false};
  std::vector<double> seen;
  auto life = std::make_shared<WorkerLife>();
  bool settled = false;
  std::optional<BackupProblem> problem;
  auto body = [&]() -> QCoro::Task<void> {
    try {
      auto running = BackgroundTask::run(
          [&](const BackgroundWork& work) {
            started = true;
            while (!work.isCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sawCancel = true;
            work.progress(0.9);  // after the settlement: dropped
          },
          "long", [&](double v) { seen.push_back(v); }, &token, life);
      co_await std::move(running);
    } catch (const BackupException& e) {
      problem = e.problem();
    }
    settled = true;
  };
  auto task = body();
  spinUntil([&] { return started.load(); });
  ASSERT_TRUE(started);
  token.cancel();
  token.cancel();  // a second cancel does nothing
  spinUntil([&] { return settled; });
  EXPECT_EQ(problem, BackupProblem::cancelled);
  spinUntil([&] { return life->hasEnded(); });
  EXPECT_TRUE(sawCancel);
  EXPECT_TRUE(life->hasEnded());
  QCoreApplication::processEvents();
  EXPECT_TRUE(seen.empty());
}

TEST(BackgroundTask, AWorkerThatEndsWithoutAnswerGivesWorkerExit) {
  try {
    awaitTask(BackgroundTask::run([](const BackgroundWork&) -> int { pthread_exit(nullptr); }, "dying"));
    FAIL() << "no failure";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "worker_exit");
  }
}

// A protected backup as the backup command runs it: the archive into a
// work folder, then sealed next to it. Cancelled at any phase, nothing
// partial stays once the worker has stopped: no half-written zip (nor
// libzip's temporary file) and no sealed file; only an archive finished
// before the cancel, whole, which the command removes with its folder.
TEST(BackgroundTask, ACancelledBackupLeavesNothingInItsWorkFolder) {
  TempFolder folder;
  {
    std::ofstream out(folder / "db.sqlite", std::ios::binary);
    std::mt19937_64 random(3);
    for (int i = 0; i < 16 * 1024 * 1024 / 8; ++i) {
      const std::uint64_t word = random();
      out.write(reinterpret_cast<const char*>(&word), 8);
    }
  }
  // The archive reports 0 .. 0.5, the seal 0.5 .. 1: cancelled on the first
  // progress report at or past `at`.
  const std::vector<std::string> nothing;
  const std::vector<std::string> wholeArchive{"backup.zip"};
  const std::vector<std::tuple<const char*, double, const std::vector<std::string>*>> phases = {
      {"while hashing", 0.0, &nothing},
      {"while zipping", 0.3, &nothing},
      {"during the key derivation", 0.5, &wholeArchive},
      {"mid-chunk", 0.75, &wholeArchive}};
  for (const auto& [phase, at, left] : phases) {
    const std::filesystem::path workFolder = folder / "tmp" / "backup-1";
    std::filesystem::create_directories(workFolder);
    BackupArchiveJob job;
    job.databasePath = folder / "db.sqlite";
    job.archivePath = workFolder / "backup.zip";
    job.appVersion = "0.2.0+2";
    job.schemaVersion = 4;
    CancelToken token;
    auto life = std::make_shared<WorkerLife>();
    std::optional<BackupProblem> problem;
    bool settled = false;
    auto body = [&]() -> QCoro::Task<void> {
      try {
        auto running = BackgroundTask::run(
            [job, at = at](const BackgroundWork& work) {
              // The step waits at the phase until the cancel has reached it,
              // so the phase cannot end before the cancel arrives.
              auto report = [&work, at](double v) {
                work.progress(v);
                for (int i = 0; v >= at && !work.isCancelled() && i < 20000; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              };
              BackupArchive::write(job, [&report](double v) { report(v / 2); }, work.cancelledCheck());
              BackupCrypto::encryptFile(BackupPassword("pw"), job.archivePath, job.archivePath.parent_path() / "backup.vellumo",
                                        work.cancelledCheck(), [&report](double v) { report(0.5 + v / 2); });
            },
            "backup", [&, at = at](double v) {
              if (v >= at) token.cancel();
            },
            &token, life);
        co_await std::move(running);
      } catch (const BackupException& e) {
        problem = e.problem();
      }
      settled = true;
    };
    auto task = body();
    spinUntil([&] { return settled && life->hasEnded(); });
    EXPECT_EQ(problem, BackupProblem::cancelled) << phase;
    EXPECT_TRUE(life->hasEnded()) << phase;
    EXPECT_EQ(testing::filesUnder(workFolder), *left) << phase;
    if (!left->empty()) {
      EXPECT_NO_THROW(BackupArchive::readManifest(workFolder / "backup.zip")) << phase;
    }
    std::filesystem::remove_all(workFolder);
  }
}

TEST(CancelToken, RunsEachCallbackOnceInOrder) {
  CancelToken token;
  std::vector<int> calls;
  token.addCallback([&] { calls.push_back(1); });
  const auto removed = token.addCallback([&] { calls.push_back(2); });
  token.addCallback([&] {
    calls.push_back(3);
    token.addCallback([&] { calls.push_back(4); });  // added while cancelling: not run by this cancel
  });
  token.removeCallback(removed);
  EXPECT_FALSE(token.isCancelled());
  token.cancel();
  token.cancel();
  EXPECT_TRUE(token.isCancelled());
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
}

}  // namespace
}  // namespace vellumo
