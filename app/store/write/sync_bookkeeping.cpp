#include "store/write/sync_bookkeeping.h"

#include "log/diagnostic_log.h"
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
    {"sync_parked_waits", "DELETE FROM sync_parked_waits"},
    {"sync_meta", "DELETE FROM sync_meta WHERE key NOT LIKE 'hlc_%' AND key NOT LIKE 'settings_seen:%'"},
};
constexpr const char* kTableExists = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?";

}  // namespace

QCoro::Task<void> SyncBookkeeping::reset(AppDatabase& database) {
  return database.run([](SqlSession& session) {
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
}

}  // namespace vellumo
