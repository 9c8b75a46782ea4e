#include "startup/database_bound_services.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "log/diagnostic_log.h"
#include "store/engine/app_database.h"
#include "store/write/sync_bookkeeping.h"

namespace vellumo {
namespace {

// The log area of a service reset that failed during a workspace swap.
constexpr const char* kResetArea = "workspace";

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
  const std::shared_ptr<AppDatabase> old = locator_.get<AppDatabase>();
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
    // A reset that fails leaves that one service as it was; the rest still
    // go. The failure is logged.
    try {
      auto reset = found->second(locator_);
      co_await std::move(reset);
    } catch (...) {
      DiagnosticLog::record(kResetArea, std::current_exception());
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

  // Whoever still holds a service of the old graph (a screen that outlived
  // the swap) must not reach the old file: its jobs queued so far finish,
  // later ones fail with DatabaseClosedError.
  try {
    auto closing = old->closeQuietly();
    co_await std::move(closing);
  } catch (...) {
    DiagnosticLog::record(kResetArea, std::current_exception());
  }
}

QCoro::Task<void> DatabaseBoundServices::resetSyncBookkeeping(AppDatabase& database) {
  return SyncBookkeeping::reset(database);
}

}  // namespace vellumo
