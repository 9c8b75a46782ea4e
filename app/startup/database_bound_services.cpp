#include "startup/database_bound_services.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "diagnostics/diagnostic_log.h"
#include "store/engine/app_database.h"

namespace vellumo {
namespace {

struct BookkeepingStatement {
  const char* table;
  const char* sql;
};
// The clock rows keep local stamps ahead of every one already sent; the
// seen-settings marks belong to the device, not to the data.
constexpr BookkeepingStatement kBookkeepingReset[] = {
    {"sync_outbox", "DELETE FROM sync_outbox"},
    {"sync_parked", "DELETE FROM sync_parked"},
    {"sync_meta", "DELETE FROM sync_meta WHERE key NOT LIKE 'hlc_%' AND key NOT LIKE 'settings_seen:%'"},
};
constexpr const char* kTableExists = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?";

bool listed(std::string_view name) {
  const auto in = [name](const auto& list) { return std::find(list.begin(), list.end(), name) != list.end(); };
  return in(DatabaseBoundServices::kTypes) || in(DatabaseBoundServices::kUiTypes);
}

}  // namespace

DatabaseBoundServices::DatabaseBoundServices(ServiceLocator& locator, DatabaseFactory newDatabase)
    : locator_(locator), newDatabase_(std::move(newDatabase)) {}

void DatabaseBoundServices::bindReset(std::string_view name, Reset reset) {
  if (!listed(name)) throw std::invalid_argument("not a database-bound service: " + std::string(name));
  resets_[std::string(name)] = std::move(reset);
}

QCoro::Task<void> DatabaseBoundServices::reinitialise(Reason reason) {
  const std::shared_ptr<AppDatabase> database = newDatabase_();
  {
    ServiceLocator::ReplacementWindow replacing(locator_);
    locator_.registerSingleton<AppDatabase>(database);
  }

  std::vector<std::string_view> order(kTypes.begin(), kTypes.end());
  order.insert(order.end(), kUiTypes.begin(), kUiTypes.end());
  for (std::string_view name : order) {
    const auto found = resets_.find(name);
    if (found == resets_.end()) continue;
    // A reset that fails leaves that one service as it was; the rest still go.
    try {
      auto reset = found->second(locator_);
      co_await std::move(reset);
    } catch (...) {
    }
  }

  if (buildStoreContext_) {
    ServiceLocator::ReplacementWindow replacing(locator_);
    buildStoreContext_(locator_, database);
  }

  if (reason == Reason::workspaceSwap) {
    auto reset = resetSyncBookkeeping(*database);
    co_await std::move(reset);
  }
}

QCoro::Task<void> DatabaseBoundServices::resetSyncBookkeeping(AppDatabase& database) {
  auto reset = database.run([](SqlSession& session) {
    for (const auto& statement : kBookkeepingReset) {
      if (session.select(kTableExists, {std::string(statement.table)}).empty()) continue;
      // A statement that fails is skipped; the next one still runs.
      try {
        session.execute(statement.sql);
      } catch (const std::exception& error) {
        DiagnosticLog::record("swap", error);
      }
    }
  });
  co_await std::move(reset);
}

}  // namespace vellumo
