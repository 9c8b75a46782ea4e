// OutboxChangeSink: the sync engine's change sink, through which every
// local write of a synced record is stamped and queued.
//
// Stamps come from the engine's clock; reports become outbox rows inside the
// writer's transaction, so they commit or roll back with the data. Borrows
// the outbox reader, the store and the clock, which must outlive it. Safe
// on the database worker.
//
// The clock's state is saved with the rows it stamped (SyncStore::saveClock),
// in the writer's transaction.
#pragma once

#include "store/write/sync_change_sink.h"

namespace vellumo {

class HlcClock;
class OutboxReader;
class SyncStore;

class OutboxChangeSink final : public SyncChangeSink {
 public:
  OutboxChangeSink(OutboxReader& outbox, SyncStore& store, HlcClock& clock)
      : outbox_(outbox), store_(store), clock_(clock) {}
  OutboxChangeSink(const OutboxChangeSink&) = delete;
  OutboxChangeSink& operator=(const OutboxChangeSink&) = delete;

  void enqueue(SqlSession& session, const std::string& entity, const std::vector<std::string>& uids) override;
  std::string nextStamp() override;

 private:
  OutboxReader& outbox_;
  SyncStore& store_;
  HlcClock& clock_;
};

}  // namespace vellumo
