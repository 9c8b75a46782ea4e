/*
 * Empties tables, folders and preferences one stage after the other, and brackets that run with
 * two transactions on the sync metadata. The first sets a mark, the last takes it away together
 * with the owner's ids. A run that stops between them is found by resumeIfPending(), which starts
 * again from the beginning; this works because each stage deletes whatever is still there and
 * accepts a half-emptied state.
 */
#include "store/sync/local_data_reset.h"

#include <system_error>

#include "store/sync/sync_log.h"
#include "log/diagnostic_log.h"
#include "platform/cross_thread_call.h"
#include "platform/preference_store.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "store/sync/sync_store.h"

namespace vellumo {

namespace {

// The account's tables, in the order they are emptied.
constexpr std::array<const char*, 17> kClearStatements = {
    "DELETE FROM pages",         "DELETE FROM blocks",          "DELETE FROM properties",
    "DELETE FROM property_options", "DELETE FROM property_values", "DELETE FROM relation_links",
    "DELETE FROM views",         "DELETE FROM attachments",     "DELETE FROM sync_tombstones",
    "DELETE FROM links",         "DELETE FROM search_rows",     "DELETE FROM page_visits",
    "DELETE FROM orbisk_executed_requests", "DELETE FROM search_words", "DELETE FROM search_grams",
    "DELETE FROM search_shorts", "DELETE FROM search_titles"};
// The pattern is bound as "pos:%", so a key such as "pos:abc" goes while rows of meta without that
// prefix stay.
constexpr const char* kClearPositions = "DELETE FROM meta WHERE \"key\" LIKE ?";

// Deletes each direct entry of `folder` when it exists; throws on the first
// entry that cannot go.
void emptyFolder(const std::filesystem::path& folder) {
  // Without this test a folder that was never created would make directory_iterator throw and stop
  // the whole clear.
  std::error_code error;
  if (!std::filesystem::exists(folder, error)) return;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // A link goes as a link: never into what it points at.
    if (entry.is_directory() && !entry.is_symlink()) {
      std::filesystem::remove_all(entry.path());
    } else {
      std::filesystem::remove(entry.path());
    }
  }
}

}  // namespace

QCoro::Task<void> LocalDataReset::clearAll() {
  auto tables = clearTables();
  co_await std::move(tables);
  auto folders = clearFolders();
  co_await std::move(folders);
  auto prefs = clearLocalPrefs();
  co_await std::move(prefs);
}

QCoro::Task<void> LocalDataReset::clearTables() {
  auto clearing = database_.transaction([](SqlSession& s) {
    for (const char* statement : kClearStatements) s.execute(statement);
    // Runs in the same transaction as the table deletes, so the positions and the records go
    // together or not at all.
    s.execute(kClearPositions, {std::string("pos:%")});
  });
  co_await std::move(clearing);
}

QCoro::Task<void> LocalDataReset::clearFolders() {
  // The paths are copied into the closure, so the background thread touches no member of this
  // object.
  auto emptying = runInBackground([attachments = attachments_, thumbs = thumbs_] {
    emptyFolder(attachments);
    emptyFolder(thumbs);
  });
  co_await std::move(emptying);
}

QCoro::Task<void> LocalDataReset::clearLocalPrefs() {
  // One key at a time: a failure at the third leaves that key and the four after it for the next
  // run.
  for (const char* key : kPreferenceKeys) {
    auto removing = preferences_.remove(key);
    co_await std::move(removing);
  }
}

QCoro::Task<void> LocalDataClear::clear() {
  std::exception_ptr failure;
  try {
    auto marking = database_.transaction([store = &store_](SqlSession& s) {
      // Committed before reset_ deletes anything, so an interruption at any later step finds the
      // mark already stored.
      store->setMeta(s, kPendingKey, "1");
      store->clearOutbox(s);
      store->clearParked(s);
    });
    co_await std::move(marking);
    auto clearing = reset_.clearAll();
    co_await std::move(clearing);
    // The mark goes in the same transaction as the owner's ids, so it cannot disappear while they
    // remain.
    auto forgetting = database_.transaction([store = &store_](SqlSession& s) {
      store->setMeta(s, "owner_user_id", std::nullopt);
      store->setMeta(s, "user_id", std::nullopt);
      store->setMeta(s, kPendingKey, std::nullopt);
    });
    co_await std::move(forgetting);
  } catch (const std::exception& error) {
    SyncLog::log("clear_failed", {{"type", DiagnosticLog::typeName(error)}});
    failure = std::current_exception();
  }
  // A failed run leaves here, so the line below is logged only when every step went through.
  if (failure) std::rethrow_exception(failure);
  SyncLog::log("local_data_cleared");
}

QCoro::Task<bool> LocalDataClear::resumeIfPending() {
  // Only the presence of the key counts, not its value.
  auto reading =
      database_.run([store = &store_](SqlSession& s) { return store->getMeta(s, kPendingKey).has_value(); });
  const bool pending = co_await std::move(reading);
  if (!pending) co_return false;
  SyncLog::log("clear_resumed");
  auto clearing = clear();
  co_await std::move(clearing);
  co_return true;
}

}  // namespace vellumo
