#include "store/sync/outbox_change_sink.h"

#include "store/engine/hlc_clock.h"
#include "store/sync/outbox_reader.h"

namespace vellumo {

void OutboxChangeSink::enqueue(SqlSession& session, const std::string& entity, const std::vector<std::string>& uids) {
  if (uids.empty()) return;
  outbox_.enqueueAll(session, entity, uids);
}

std::string OutboxChangeSink::nextStamp() { return clock_.nextStamp(); }

}  // namespace vellumo
