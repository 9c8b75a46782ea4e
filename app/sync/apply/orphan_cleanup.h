// OrphanCleanup: removes the records whose parent a remote record deleted,
// level by level, at the end of a sync cycle. Each removed child gets a
// tombstone with a fresh stamp and goes into the outbox, so the other
// devices remove it too.
//
// A live page with unsent local changes found below a deleted page (a
// subpage made here while another device deleted its parent) is not
// deleted: it moves to the top level after the last top-level page (an
// entry of a deleted collection becomes a plain page, not a template), is
// stamped and queued, and what lies below it stays with it.
//
// Runs on the database worker; each pass is one transaction of its own.
#pragma once

#include "sync/apply/record_adapter.h"
#include "sync/apply/remote_applier.h"

namespace vellumo {

class Clock;
class HlcClock;
class OutboxReader;
class SqlSession;
class SyncApplier;
class SyncStore;

class OrphanCleanup {
 public:
  // Borrows all, which must outlive the cleanup.
  OrphanCleanup(RemoteApplier& applier, SyncApplier& adapters, HlcClock& clock, SyncStore& store,
                OutboxReader& outbox, const Clock& time)
      : applier_(applier), adapters_(adapters), clock_(clock), store_(store), outbox_(outbox), time_(time) {}
  OrphanCleanup(const OrphanCleanup&) = delete;
  OrphanCleanup& operator=(const OrphanCleanup&) = delete;

  struct Result {
    int tombstoned = 0;
    int rescued = 0;
    ApplyEffects effects;
  };

  // Drains the applier's touched parents and runs passes until one deletes
  // no page, property or block. A failing pass rolls back and hands its
  // parents back to the applier, so the next cycle tries them again.
  Result tombstoneOrphans(SqlSession& session);

 private:
  TouchedRecords runPass(SqlSession& session, const TouchedRecords& deleted, Result& result);
  bool rescuePage(SqlSession& session, const std::string& uid, const TouchedRecords& deleted);

  RemoteApplier& applier_;
  SyncApplier& adapters_;
  HlcClock& clock_;
  SyncStore& store_;
  OutboxReader& outbox_;
  const Clock& time_;
};

}  // namespace vellumo
