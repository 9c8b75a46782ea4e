// DataChanges: a tick after every committed write to the content tables.
#pragma once

#include <cstdint>
#include <functional>

#include "store/engine/watched_query.h"

namespace vellumo {

class AppDatabase;

struct DataChanges {
  // Calls `onTick` with the connection's total_changes() now and after every
  // committed job that changed pages, blocks, properties, property_options,
  // property_values, relation_links or views. Writes to other tables (links,
  // attachments, meta, search, sync) do not tick. Take each value only as a
  // sign that something changed.
  static WatchSubscription watch(AppDatabase& database, std::function<void(std::int64_t)> onTick);
};

}  // namespace vellumo
