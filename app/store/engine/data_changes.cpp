#include "store/engine/data_changes.h"

#include "store/engine/app_database.h"

namespace vellumo {

WatchSubscription DataChanges::watch(AppDatabase& database, std::function<void(std::int64_t)> onTick) {
  WatchedQuery query{"SELECT total_changes() AS c",
                     {},
                     {"pages", "blocks", "properties", "property_options", "property_values", "relation_links", "views"}};
  return database.watch(std::move(query), [onTick = std::move(onTick)](SqlRows rows) {
    if (!rows.empty()) onTick(rows.front().integer("c"));
  });
}

}  // namespace vellumo
