/*
 * Hands a write's uids to the outbox, then saves the clock through the same session; an empty list
 * skips both.
 */
#include "store/sync/outbox_change_sink.h"

#include "store/engine/hlc_clock.h"
#include "store/sync/outbox_reader.h"
#include "store/sync/sync_store.h"

namespace vellumo {

void OutboxChangeSink::enqueue(SqlSession& session, const std::string& entity, const std::vector<std::string>& uids) {
  if (uids.empty()) return;
  outbox_.enqueueAll(session, entity, uids);
  store_.saveClock(session, clock_.state());
}

std::string OutboxChangeSink::nextStamp() { return clock_.nextStamp(); }

}  // namespace vellumo
