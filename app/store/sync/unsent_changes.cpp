#include "store/sync/unsent_changes.h"

#include "store/engine/app_database.h"
#include "store/engine/sql_value.h"
#include "store/sync/sync_store.h"

namespace vellumo {
namespace {

// An attachment row gets its blob id once its file reached the account.
constexpr const char* kUnsentAttachments = "SELECT count(*) FROM attachments WHERE blob_id IS NULL";

}  // namespace

QCoro::Task<int> UnsentChanges::count(AppDatabase& database, SyncStore& store) {
  auto counting = database.run([sync = &store](SqlSession& session) {
    const std::int64_t outbox = sync->outboxCount(session);
    const std::int64_t files = sqlToInteger(session.select(kUnsentAttachments).at(0).at(0));
    return static_cast<int>(outbox + files);
  });
  co_return co_await std::move(counting);
}

}  // namespace vellumo
