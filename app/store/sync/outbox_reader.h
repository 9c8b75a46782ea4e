// OutboxReader: the sync engine's way into the outbox.
//
// Queues changed records (one outbox row per record, the time of the change
// as their enqueued time) and signals every change of the outbox; reads the
// next batch to push: the batch that was sent but not acknowledged when
// there is one, else the oldest unsent rows.
//
// The queueing runs on the database worker inside the writer's transaction;
// the changed() signal is emitted there too. Connect it with a receiver on
// the UI thread so that it arrives queued. Borrows the store and the clock,
// which must outlive it.
#pragma once

#include <QObject>

#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/sync/sync_store.h"

namespace vellumo {

class Clock;
class SqlSession;

class OutboxReader final : public QObject {
  Q_OBJECT

 public:
  OutboxReader(SyncStore& store, const Clock& clock) : store_(store), clock_(clock) {}

  // One upsert per uid, all in one batch, stamped with the current time;
  // then the signal (unless closed). Nothing for an empty list.
  void enqueueAll(SqlSession& session, const std::string& entity, const std::vector<std::string>& uids);
  void enqueue(SqlSession& session, const std::string& entity, const std::string& uid);
  // (the batch id, its rows) for the in-flight batch, else (none, up to 500
  // unsent rows).
  std::pair<std::optional<std::string>, std::vector<OutboxEntry>> next(SqlSession& session);

  // No signal is emitted after this.
  void close() { closed_.store(true); }

 signals:
  void changed();

 private:
  void signalChange();

  SyncStore& store_;
  const Clock& clock_;
  std::atomic<bool> closed_ = false;
};

}  // namespace vellumo
