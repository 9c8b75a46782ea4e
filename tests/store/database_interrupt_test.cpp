// Interrupting the statement the database worker runs, from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sqlite3.h>

#include "store/engine/app_database.h"
#include "store/engine/sqlite_exception.h"
#include "support/await_task.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Counts far enough to keep the worker busy for minutes unless interrupted.
constexpr const char* kEndless =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 5000000000) SELECT count(*) AS n FROM c";

TEST(DatabaseInterruptTest, ARunningStatementFailsAndLaterOnesRun) {
  testing::TempFolder temp;
  auto db = AppDatabase::openInBackground(temp / "db.sqlite");
  db->interrupt();  // nothing runs yet: no effect on what follows
  EXPECT_EQ(awaitTask(db->run([](SqlSession& s) { return s.select("SELECT 1 AS n").at(0).integer("n"); })), 1);

  std::atomic<bool> done{false};
  // The statement may not have started at the first call, so keep calling
  // until the job has ended.
  std::thread interrupter([&] {
    while (!done) {
      db->interrupt();
      std::this_thread::yield();
    }
  });
  int code = 0;
  try {
    awaitTask(db->run([](SqlSession& s) { return s.select(kEndless).at(0).integer("n"); }));
  } catch (const SqliteException& error) {
    code = error.primaryCode();
  }
  done = true;
  interrupter.join();
  EXPECT_EQ(code, SQLITE_INTERRUPT);
  EXPECT_EQ(awaitTask(db->run([](SqlSession& s) { return s.select("SELECT 2 AS n").at(0).integer("n"); })), 2);
  awaitTask(db->closeQuietly());
  db->interrupt();  // closed: nothing to reach
}

}  // namespace
}  // namespace vellumo
