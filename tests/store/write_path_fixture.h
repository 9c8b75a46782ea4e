// Shared parts of the write-path tests: a sync sink that records what the
// stores report (and writes outbox rows into the caller's transaction, so a
// rollback shows), a log sink that keeps entries, and a fixture holding an
// open database with its store context.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "log/diagnostic_log.h"
#include "log/file_log_sink.h"
#include "store/engine/app_database.h"
#include "store/engine/hlc_clock.h"
#include "store/write/store_context.h"
#include "store/write/sync_change_sink.h"
#include "store/write/unit_of_work.h"
#include "support/await_task.h"
#include "support/recording_log_sink.h"
#include "support/manual_time.h"
#include "support/temp_folder.h"

namespace vellumo::testing {

// Gives write tests an open database in a temporary folder and a sink that remembers what it was
// told. A test body runs on a session and calls the context, which passes changes on to the sink
// with that same session; the sink writes outbox rows there and keeps a copy in memory. One manual
// clock serves both context and sink, so their times agree until a test advances it.
class RecordingSyncSink final : public SyncChangeSink {
 public:
  using Report = std::pair<std::string, std::vector<std::string>>;
  static constexpr const char* kNode = "0123456789abcdef0123456789abcdef";

  explicit RecordingSyncSink(const Clock& clock) : clock_(clock), stamps_(clock, std::string(kNode)) {}

  // The two records differ on rollback: outbox rows vanish with the caller's transaction, while
  // reports_ keeps its entry.
  void enqueue(SqlSession& session, const std::string& entity, const std::vector<std::string>& uids) override {
    if (uids.empty()) return;
    session.execute(
        "CREATE TABLE IF NOT EXISTS sync_outbox (entity TEXT NOT NULL, uid TEXT NOT NULL, "
        "enqueued_at INTEGER NOT NULL, PRIMARY KEY(entity, uid))");
    std::vector<SqlArgs> rows;
    for (const auto& uid : uids) rows.push_back({entity, uid, clock_.nowMs()});
    // Enqueuing the same entity and uid again leaves one row with the later time, though reports_
    // gains an entry per call.
    session.executeBatch("INSERT OR REPLACE INTO sync_outbox (entity, uid, enqueued_at) VALUES (?, ?, ?)", rows);
    // Taken only after the statements succeeded, so a failing one leaves no report.
    const std::lock_guard lock(mutex_);
    reports_.emplace_back(entity, uids);
  }
  std::string nextStamp() override { return stamps_.nextStamp(); }

  std::vector<Report> reports() {
    const std::lock_guard lock(mutex_);
    return reports_;
  }
  void clear() {
    const std::lock_guard lock(mutex_);
    reports_.clear();
  }

 private:
  // Held by reference, so the clock must outlive the sink; the fixture declares it first.
  const Clock& clock_;
  HlcClock stamps_;
  std::mutex mutex_;
  std::vector<Report> reports_;
};

class WritePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DiagnosticLog::attachSink(log);
    db = AppDatabase::openInBackground(file());
    context = std::make_unique<StoreContext>(*db, sink, clock);
    unitOfWork = std::make_unique<UnitOfWork>(*db);
  }
  void TearDown() override {
    // Awaited so that the database is closed before the log sink is detached and the members are
    // destroyed.
    awaitTask(db->closeQuietly());
    DiagnosticLog::attachSink(nullptr);
  }

  std::filesystem::path file() const { return temp / "db.sqlite"; }
  template <typename F>
  auto run(F fn) {
    return awaitTask(db->run(std::move(fn)));
  }
  // The query must name its result n and give at least one row, since at(0) throws on none.
  std::int64_t count(const std::string& sql) {
    return run([sql](SqlSession& s) { return s.select(sql).at(0).integer("n"); });
  }
  void insertPage(const std::string& uid, const std::string& title, std::int64_t editedAt = 1,
                  const std::string& extra = "") {
    run([=](SqlSession& s) {
      s.execute("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                "VALUES (?, 'page', ?, 'a0', 1, 1, ?, 'page-hlc')",
                {uid, title, editedAt});
      // Spliced in as SQL text after SET, for example sort_key = 'b0', so quoting is up to the
      // caller; only the uid is bound.
      if (!extra.empty()) s.execute("UPDATE pages SET " + extra + " WHERE uid = ?", {uid});
    });
  }

  // Members are destroyed in reverse order: the unit of work and context go before the database,
  // and the folder goes last.
  TempFolder temp;
  ManualClock clock;
  RecordingSyncSink sink{clock};
  std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
  std::unique_ptr<AppDatabase> db;
  std::unique_ptr<StoreContext> context;
  std::unique_ptr<UnitOfWork> unitOfWork;
};

}  // namespace vellumo::testing
