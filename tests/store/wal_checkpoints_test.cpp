// The write-ahead log copied back into the database file beside the
// database worker, from a connection and a thread of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <vector>

#include <sqlite3.h>

#include "store/engine/database_worker.h"
#include "store/engine/sql_session.h"
#include "store/engine/sqlite_connection.h"
#include "store/engine/wal_checkpointer.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

// Frames of log one write below puts there: one row of 4,000 bytes fills
// a page of its own.
constexpr int kRows = 1500;
constexpr const char* kCreate = "CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, body BLOB NOT NULL)";
constexpr const char* kInsert =
    "INSERT INTO t (body) SELECT randomblob(4000) FROM "
    "(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 1500) SELECT x FROM c)";
constexpr const char* kRewrite = "UPDATE t SET body = randomblob(4000)";
static_assert(kRows >= WalCheckpointer::kFramesBeforePass);

// A bound for waits on the other thread, never reached unless a pass is
// missing: the test then fails instead of hanging.
constexpr auto kPatience = std::chrono::seconds(60);

// The passes the checkpointer told of, from its thread.
class Passes {
 public:
  WalCheckpointer::Observer observer() {
    return [this](const WalCheckpointer::Pass& pass) {
      std::lock_guard lock(mutex_);
      passes_.push_back(pass);
      changed_.notify_all();
    };
  }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return passes_.size();
  }
  // Waits for a pass after the first `seen` that copied a whole log of at
  // least `frames` frames.
  bool waitForCopy(std::size_t seen, int frames) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] {
      for (std::size_t i = seen; i < passes_.size(); ++i) {
        if (passes_[i].copiedAll() && passes_[i].logFrames >= frames) return true;
      }
      return false;
    });
  }
  // Waits for any pass after the first `seen`; gives it.
  std::optional<WalCheckpointer::Pass> waitForPass(std::size_t seen) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, kPatience, [&] { return passes_.size() > seen; })) return std::nullopt;
    return passes_[seen];
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<WalCheckpointer::Pass> passes_;
};

std::uintmax_t sizeOf(const std::filesystem::path& file) {
  std::error_code missing;
  const std::uintmax_t size = std::filesystem::file_size(file, missing);
  return missing ? 0 : size;
}

class WalCheckpointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    worker = DatabaseWorker::start(
        [file = file] {
          auto connection = std::make_unique<SqliteConnection>(file, SqliteConnection::Mode::readWriteCreate);
          connection->execute("PRAGMA journal_mode = WAL");
          connection->execute(kCreate);
          return connection;
        },
        passes.observer());
  }
  // The worker goes before the folder: its connection closes unreported.
  void TearDown() override { worker.reset(); }

  // Runs `body` as a job of the worker and waits for its result.
  int onWorker(std::function<int(SqlSession&)> body) {
    std::promise<int> result;
    worker->submit([&] {
      try {
        HomeWork home;
        result.set_value(worker->runJob<int>(home, body));
      } catch (...) {
        result.set_exception(std::current_exception());
      }
    });
    return result.get_future().get();
  }
  void write(const char* sql) {
    onWorker([sql](SqlSession& s) {
      s.transaction([sql](SqlSession& t) { t.execute(sql); });
      return 0;
    });
  }

  testing::TempFolder temp;
  const std::filesystem::path file = temp / "db.sqlite";
  const std::filesystem::path log = file.string() + "-wal";
  Passes passes;
  std::shared_ptr<DatabaseWorker> worker;
};

TEST_F(WalCheckpointsTest, TheLogIsCopiedWhileTheWorkerIsBusyWithAnotherJob) {
  const std::size_t seen = passes.count();
  write(kInsert);
  // The job after the commit holds the worker until the log has been
  // copied: a checkpoint that needed the worker would never come.
  const int copied = onWorker([&](SqlSession&) { return passes.waitForCopy(seen, kRows) ? 1 : 0; });
  EXPECT_EQ(copied, 1);
  // The rows are all there, through the worker's connection as before.
  EXPECT_EQ(onWorker([](SqlSession& s) { return static_cast<int>(sqlToInteger(s.select("SELECT count(*) FROM t").at(0).at(0))); }),
            kRows);
}

TEST_F(WalCheckpointsTest, TheLogStartsAgainOnceCopiedSoItStaysAsLongAsOneWrite) {
  write(kInsert);
  ASSERT_TRUE(passes.waitForCopy(0, kRows));
  const std::uintmax_t first = sizeOf(log);
  ASSERT_GT(first, 0u);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::size_t seen = passes.count();
    write(kRewrite);
    ASSERT_TRUE(passes.waitForCopy(seen, kRows));
    // Written from its start again each time, not appended to.
    EXPECT_LE(sizeOf(log), first);
  }
}

// A writer whose jobs follow each other without a pause leaves a pass no
// moment in which it has copied the whole log before the next job writes;
// waiting between its jobs while the log is long keeps it short.
TEST_F(WalCheckpointsTest, AWriterThatWaitsBetweenItsJobsKeepsTheLogShort) {
  write(kInsert);
  constexpr int kJobs = 20;
  for (int job = 0; job < kJobs; ++job) {
    std::promise<void> short_;
    worker->whenLogShort([&short_] { short_.set_value(); });
    ASSERT_EQ(short_.get_future().wait_for(kPatience), std::future_status::ready) << "job " << job;
    write(kRewrite);
  }
  // Frames of a 4 KiB page with their headers; the log's own header.
  constexpr std::uintmax_t kFrameBytes = 4096 + 24;
  const std::uintmax_t most = (WalCheckpointer::kFramesBound + 2 * kRows) * kFrameBytes + 32;
  EXPECT_LE(sizeOf(log), most);
  EXPECT_GT(sizeOf(log), 0u);
}

// A writer that does not wait: its jobs queued all at once. The worker
// waits before a job once the log is far too long, so it stays bounded.
TEST_F(WalCheckpointsTest, JobsQueuedAllAtOnceStillLeaveTheLogBounded) {
  write(kInsert);
  constexpr int kJobs = 40;
  std::vector<std::future<int>> done;
  std::vector<std::promise<int>> results(kJobs);
  for (int job = 0; job < kJobs; ++job) {
    done.push_back(results[static_cast<std::size_t>(job)].get_future());
    worker->submit([this, result = &results[static_cast<std::size_t>(job)]] {
      HomeWork home;
      result->set_value(worker->runJob<int>(home, [](SqlSession& s) {
        s.transaction([](SqlSession& t) { t.execute(kRewrite); });
        return 1;
      }));
    });
  }
  for (auto& job : done) ASSERT_EQ(job.wait_for(kPatience), std::future_status::ready);
  constexpr std::uintmax_t kFrameBytes = 4096 + 24;
  const std::uintmax_t most = (WalCheckpointer::kFramesLimit + 2 * kRows) * kFrameBytes + 32;
  EXPECT_LE(sizeOf(log), most);
  // Far more than that was written.
  EXPECT_GT(static_cast<std::uintmax_t>(kJobs * kRows) * kFrameBytes, 2 * most);
}

TEST_F(WalCheckpointsTest, ClosingTheWorkerLeavesNoOtherConnectionOnTheFile) {
  write(kInsert);
  ASSERT_TRUE(passes.waitForCopy(0, kRows));
  ASSERT_TRUE(std::filesystem::exists(log));
  onWorker([this](SqlSession&) {
    worker->close();
    return 0;
  });
  // The worker's connection closed last: it copied the log and removed it,
  // which it does only when no other connection has the file open.
  EXPECT_FALSE(std::filesystem::exists(log));
  SqliteConnection reopened(file, SqliteConnection::Mode::readWrite);
  EXPECT_EQ(sqlToInteger(reopened.select("SELECT count(*) FROM t").at(0).at(0)), kRows);
}

TEST(WalCheckpointerTest, AFailedOrStoppedPassLeavesItReadyForTheNextRequest) {
  testing::TempFolder temp;
  const std::filesystem::path file = temp / "later.sqlite";
  Passes passes;
  WalCheckpointer checkpointer(file, passes.observer());

  // No file yet: the pass fails and says so.
  checkpointer.request();
  const auto failed = passes.waitForPass(0);
  ASSERT_TRUE(failed.has_value());
  EXPECT_TRUE(failed->failure);

  // A writer that never copies its log itself.
  SqliteConnection writer(file, SqliteConnection::Mode::readWriteCreate);
  writer.execute("PRAGMA journal_mode = WAL");
  sqlite3_wal_autocheckpoint(writer.handle(), 0);
  writer.execute(kCreate);
  writer.execute(kInsert);
  checkpointer.request();
  ASSERT_TRUE(passes.waitForCopy(1, kRows));

  // Stopped, it starts again when asked once more.
  checkpointer.stop();
  const std::size_t seen = passes.count();
  writer.execute(kRewrite);
  checkpointer.request();
  EXPECT_TRUE(passes.waitForCopy(seen, kRows));
  checkpointer.stop();
  writer.close();
}

}  // namespace
}  // namespace vellumo
