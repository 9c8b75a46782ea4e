/*
 * Watches the content tables through one query that returns a change counter.
 */
#include "store/engine/data_changes.h"

#include "store/engine/app_database.h"

namespace vellumo {

WatchSubscription DataChanges::watch(AppDatabase& database, std::function<void(std::int64_t)> onTick) {
  // The tables are listed explicitly because the query itself names none.
  return database.watch<std::int64_t>(
      {Schema::pages(), Schema::blocks(), Schema::properties(), Schema::propertyOptions(), Schema::propertyValues(),
       Schema::relationLinks(), Schema::views()},
      [](SqlSession& session) { return session.select("SELECT total_changes() AS c").front().integer("c"); },
      std::move(onTick));
}

}  // namespace vellumo
