// StoreContext: what every entity store writes through.
//
// Holds the open database, the sync change sink and the clock, and offers
// the write primitives that keep sync informed: reporting written records
// and tombstoning deleted ones. Its operations run on the database worker
// inside the caller's unit of work (the session passed in); they open no
// transaction of their own. One instance per open database.
#pragma once

#include <string>
#include <vector>

namespace vellumo {

class AppDatabase;
class Clock;
class SqlSession;
class SyncChangeSink;

class StoreContext {
 public:
  // Borrows all three, which must outlive this object; the sink and the
  // clock must be safe to use from the database worker.
  StoreContext(AppDatabase& database, SyncChangeSink& sink, const Clock& clock)
      : database_(database), sink_(sink), clock_(clock) {}
  StoreContext(const StoreContext&) = delete;
  StoreContext& operator=(const StoreContext&) = delete;

  AppDatabase& database() const { return database_; }
  SyncChangeSink& sink() const { return sink_; }
  const Clock& clock() const { return clock_; }

  // Reports (entity, uids) to the sink, each uid once in first-occurrence
  // order; an empty list does not reach the sink.
  void enqueue(SqlSession& session, const std::string& entity, const std::vector<std::string>& uids) const;
  // Writes one tombstone per distinct non-empty uid (replacing an older
  // one), each with its own stamp in list order and one shared deletion
  // time, then reports them. Deleting the live rows is the caller's step.
  void tombstone(SqlSession& session, const std::string& entity, const std::vector<std::string>& uids) const;

  // The uids of the rows of `table` whose `column` holds one of `values`,
  // one statement per 500 values: what a purge tombstones before its
  // deletes. Both names must be code constants.
  static std::vector<std::string> uidsWhereIn(SqlSession& session, const char* table, const char* column,
                                              const std::vector<std::string>& values);

 private:
  AppDatabase& database_;
  SyncChangeSink& sink_;
  const Clock& clock_;
};

// The uids in first-occurrence order, each once; empty texts dropped when
// `dropEmpty`.
std::vector<std::string> distinctUids(const std::vector<std::string>& uids, bool dropEmpty = false);

}  // namespace vellumo
