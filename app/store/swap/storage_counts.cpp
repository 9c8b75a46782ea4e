/*
 * Counts what a workspace database holds by running fixed count statements through a select
 * function supplied by the caller. load() works on a connection that is already open, while
 * loadFile() opens one inside a background job and hands load() a lambda over it. A count without
 * a usable value throws, so no partly filled result is returned.
 */
#include "store/swap/storage_counts.h"

#include <stdexcept>

#include "platform/cross_thread_call.h"
#include "store/engine/sqlite_connection.h"

namespace vellumo {
namespace {

constexpr const char* kCountPages = "SELECT count(*) FROM pages WHERE kind = 'page' AND collection_uid IS NULL";
constexpr const char* kCountCollections = "SELECT count(*) FROM pages WHERE kind = 'collection'";
constexpr const char* kCountEntries = "SELECT count(*) FROM pages WHERE collection_uid IS NOT NULL";
constexpr const char* kCountBlocks = "SELECT count(*) FROM blocks";
// A file is identified by the pair of hash and extension: the same sha256 under two extensions
// counts twice.
constexpr const char* kCountAttachmentFiles = "SELECT count(*) FROM (SELECT DISTINCT sha256, ext FROM attachments)";

// The checks run from the outside in, as front() needs a row and at(0) a column.
std::int64_t firstInteger(const StorageCounts::Select& select, const char* sql) {
  const SqlRows rows = select(sql);
  if (rows.empty() || rows.front().size() == 0 || isNull(rows.front().at(0))) {
    throw std::runtime_error(std::string("count gave no value: ") + sql);
  }
  return sqlToInteger(rows.front().at(0));
}

}  // namespace

BackupCounts StorageCounts::load(const Select& select) {
  BackupCounts counts;
  counts.pages = firstInteger(select, kCountPages);
  counts.collections = firstInteger(select, kCountCollections);
  counts.entries = firstInteger(select, kCountEntries);
  counts.blocks = firstInteger(select, kCountBlocks);
  counts.attachments = firstInteger(select, kCountAttachmentFiles);
  return counts;
}

QCoro::Task<BackupCounts> StorageCounts::loadFile(std::filesystem::path file) {
  auto job = [file = std::move(file)]() -> BackupCounts {
    // readWrite without create: a missing file fails instead of appearing.
    SqliteConnection connection(file, SqliteConnection::Mode::readWrite);
    // The lambda borrows the connection, which outlives it because load() finishes before close().
    const BackupCounts counts = load([&connection](const std::string& sql) { return connection.select(sql); });
    connection.close();
    return counts;
  };
  auto task = runInBackground(std::move(job));
  co_return co_await std::move(task);
}

}  // namespace vellumo
