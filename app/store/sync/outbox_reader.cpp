/*
 * Turns changed uids into stored rows plus a signal, and picks the rows to push next.
 */
#include "store/sync/outbox_reader.h"

#include "platform/clock.h"

namespace vellumo {

void OutboxReader::enqueueAll(SqlSession& session, const std::string& entity, const std::vector<std::string>& uids) {
  if (uids.empty()) return;
  // The clock is read once, so all rows of the list share one time, and three uids still emit
  // changed() once.
  store_.enqueueMany(session, entity, uids, clock_.nowMs());
  signalChange();
}

void OutboxReader::enqueue(SqlSession& session, const std::string& entity, const std::string& uid) {
  store_.enqueue(session, entity, uid, clock_.nowMs());
  signalChange();
}

std::pair<std::optional<std::string>, std::vector<OutboxEntry>> OutboxReader::next(SqlSession& session) {
  std::vector<OutboxEntry> inFlight = store_.inFlightBatch(session);
  if (!inFlight.empty()) {
    // Copied out first, because the return moves the rows away.
    std::optional<std::string> batchId = inFlight.front().batchId;
    return {std::move(batchId), std::move(inFlight)};
  }
  return {std::nullopt, store_.nextUnsent(session)};
}

void OutboxReader::signalChange() {
  if (!closed_.load()) emit changed();
}

}  // namespace vellumo
