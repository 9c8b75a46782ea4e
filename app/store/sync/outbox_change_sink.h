// OutboxChangeSink: the sync engine's change sink, through which every
// local write of a synced record is stamped and queued.
//
// Stamps come from the engine's clock; reports become outbox rows inside the
// writer's transaction, so they commit or roll back with the data. Borrows
// the outbox reader and the clock, which must outlive it. Safe on the
// database worker.
#pragma once

#include "store/write/sync_change_sink.h"

namespace vellumo {

class HlcClock;
class OutboxReader;

class OutboxChangeSink final : public SyncChangeSink {
 public:
  OutboxChangeSink(OutboxReader& outbox, HlcClock& clock) : outbox_(outbox), clock_(clock) {}
  OutboxChangeSink(const OutboxChangeSink&) = delete;
  OutboxChangeSink& operator=(const OutboxChangeSink&) = delete;

  void enqueue(SqlSession& session, const std::string& entity, const std::vector<std::string>& uids) override;
  std::string nextStamp() override;

 private:
  OutboxReader& outbox_;
  HlcClock& clock_;
};

}  // namespace vellumo
