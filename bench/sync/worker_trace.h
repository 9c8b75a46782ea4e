// WorkerTrace: how long the jobs of remote records hold the database
// worker, read from the connection's statement trace. A job of records is
// one transaction (BEGIN IMMEDIATE to the end of its COMMIT) whose first
// statement reads the full-text merge setting it then holds back; an upkeep
// job is its full-text merge commands and, should the worker's connection
// run one, a WAL checkpoint; for each, the pages its last merge command
// asked for and the rows its commands changed (written and dropped pages
// of the index), which tell whether its size explains its time. Other transactions (editor saves) are kept
// apart.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace vellumo::bench {

class WorkerTrace {
 public:
  using Steady = std::chrono::steady_clock;
  struct RecordsJob {
    double holdMs = 0;    // BEGIN to the end of COMMIT
    double commitMs = 0;  // the COMMIT alone
    int statements = 0;   // run in the transaction: the job's size
  };

  // Installs the trace on `db` (on its worker thread; once).
  void attach(sqlite3* db) {
    if (db == db_) return;
    db_ = db;
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &WorkerTrace::onTrace, this);
  }

  // Removes the trace again (on the worker thread), before the trace goes
  // while the connection stays open.
  void detach() {
    if (db_ != nullptr) sqlite3_trace_v2(db_, 0, nullptr, nullptr);
    db_ = nullptr;
  }

  // Read after the jobs ended (the worker's writes happen before the
  // jobs' results arrive).
  std::vector<RecordsJob> recordsJobs;
  struct UpkeepJob {
    double ms = 0;
    int pages = 0;
    long long changes = 0;
  };
  std::vector<UpkeepJob> upkeepJobs;
  // The WAL checkpoints the worker's connection ran itself.
  std::vector<double> checkpointsMs;
  // Every other transaction (the editor's saves), BEGIN to the end of COMMIT.
  std::vector<double> otherTransactionsMs;

 private:
  static double msSince(Steady::time_point at) {
    return std::chrono::duration<double, std::milli>(Steady::now() - at).count();
  }
  static int onTrace(unsigned kind, void* context, void* statement, void*) {
    auto* self = static_cast<WorkerTrace*>(context);
    const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (text == nullptr) return 0;
    const std::string_view sql(text);
    if (kind == SQLITE_TRACE_STMT) {
      self->onStart(sql, static_cast<sqlite3_stmt*>(statement));
    } else {
      self->onEnd(sql);
    }
    return 0;
  }
  void onStart(std::string_view sql, sqlite3_stmt* statement) {
    const auto now = Steady::now();
    if (sql == "COMMIT") commitStart_ = now;
    if (sql == "PRAGMA wal_checkpoint(PASSIVE)") checkpointStart_ = now;
    if (sql == "BEGIN IMMEDIATE") {
      transactionStart_ = now;
      firstInTransaction_ = true;
      statements_ = 0;
      return;
    }
    ++statements_;
    if (firstInTransaction_) {
      recordsTransaction_ = sql == "SELECT v FROM search_words_config WHERE k = 'automerge'";
      firstInTransaction_ = false;
    }
    // Each step starts with its first merge command.
    if (sql.starts_with("INSERT INTO search_words (search_words, rank) VALUES ('merge'")) {
      upkeepStart_ = now;
      upkeepChangesBefore_ = sqlite3_total_changes64(db_);
      upkeepJobs.push_back({});
    }
    if (!upkeepJobs.empty() && sql.find("VALUES ('merge'") != std::string_view::npos) {
      upkeepJobs.back().pages = boundPages(statement);
    }
  }
  // The page count a merge command was given, its only parameter.
  static int boundPages(sqlite3_stmt* statement) {
    char* expanded = sqlite3_expanded_sql(statement);
    if (expanded == nullptr) return 0;
    const std::string_view text(expanded);
    const std::size_t comma = text.rfind(',');
    const int pages = comma == std::string_view::npos ? 0 : std::atoi(expanded + comma + 1);
    sqlite3_free(expanded);
    return pages;
  }
  void onEnd(std::string_view sql) {
    if (sql == "COMMIT" && recordsTransaction_) {
      recordsJobs.push_back({msSince(transactionStart_), msSince(commitStart_), statements_});
      recordsTransaction_ = false;
    } else if (sql == "COMMIT") {
      otherTransactionsMs.push_back(msSince(transactionStart_));
    } else if (!upkeepJobs.empty() &&
               (sql == "PRAGMA wal_checkpoint(PASSIVE)" || sql.find("VALUES ('merge'") != std::string_view::npos)) {
      upkeepJobs.back().ms = msSince(upkeepStart_);
      upkeepJobs.back().changes = sqlite3_total_changes64(db_) - upkeepChangesBefore_;
    }
    if (sql == "PRAGMA wal_checkpoint(PASSIVE)") checkpointsMs.push_back(msSince(checkpointStart_));
  }

  sqlite3* db_ = nullptr;
  Steady::time_point transactionStart_;
  Steady::time_point commitStart_;
  Steady::time_point upkeepStart_;
  Steady::time_point checkpointStart_;
  sqlite3_int64 upkeepChangesBefore_ = 0;
  bool firstInTransaction_ = false;
  bool recordsTransaction_ = false;
  int statements_ = 0;
};

}  // namespace vellumo::bench
