/*
 * Purges properties, options and views whose soft delete lies before the cutoff. call() wraps
 * write() in a labelled unit of work; write() does everything on the session it is given. It first
 * collects the three lists of uids and only then deletes, so neither the lists nor the count
 * depend on what purging the properties removes. Options and views are deleted here and then
 * tombstoned, while properties are handed to SchemaPurgeStore.
 */
#include "store/maintenance/purge_deleted_schema.h"

#include "model/collections/property_config.h"
#include "store/engine/chunked.h"
#include "store/collections/collection_schema_store.h"
#include "store/write/purge_cutoff.h"
#include "store/collections/schema_purge_store.h"
#include "store/engine/sql_session.h"
#include "store/write/store_context.h"
#include "store/write/unit_of_work.h"

namespace vellumo {
namespace {

// The comparison is strict: with a cutoff of 1000, a property deleted at 999 is taken and one
// deleted at 1000 stays.
constexpr const char* kExpiredProperties = "SELECT uid FROM properties WHERE deleted_at IS NOT NULL AND deleted_at < ?";
constexpr const char* kExpiredOptions =
    "SELECT uid FROM property_options WHERE deleted_at IS NOT NULL AND deleted_at < ?";
constexpr const char* kExpiredViews = "SELECT uid FROM views WHERE deleted_at IS NOT NULL AND deleted_at < ?";
// Completed with the placeholders of one slice and ")".
constexpr const char* kDeleteOptions = "DELETE FROM property_options WHERE uid IN (";
constexpr const char* kDeleteViews = "DELETE FROM views WHERE uid IN (";

std::vector<std::string> uidsOf(SqlSession& session, const char* sql, std::int64_t cutoff) {
  std::vector<std::string> uids;
  for (const SqlRow& row : session.select(sql, {cutoff})) uids.push_back(row.text("uid"));
  return uids;
}

// Runs one DELETE per slice, so the number of bound values in a statement stays limited however
// long the list is.
void deleteByUid(SqlSession& session, const char* head, const std::vector<std::string>& uids) {
  for (const auto slice : chunked(uids)) {
    session.execute(head + placeholders(slice.size()) + ")", SqlArgs(slice.begin(), slice.end()));
  }
}

}  // namespace

QCoro::Task<int> PurgeDeletedSchema::call() {
  std::string label = kLabel;
  auto body = [this](SqlSession& session) { return write(session); };
  auto task = unitOfWork_.runLabelled(std::move(label), std::move(body));
  const int purged = co_await std::move(task);
  co_return purged;
}

int PurgeDeletedSchema::write(SqlSession& session) const {
  return UnitOfWork::nested(session, [this](SqlSession& s) {
    const std::int64_t cutoff = purgeCutoffMs(context_.clock());
    std::vector<std::string> properties = uidsOf(s, kExpiredProperties, cutoff);
    const std::size_t expired = properties.size();
    // The bound is fixed before the loop because pairs are appended to the same vector; a pair
    // added here is not asked for its own pair. Indexing stays valid when push_back reallocates,
    // which an iterator would not.
    for (std::size_t i = 0; i < expired; ++i) {
      const std::optional<PropertyDef> def = CollectionSchemaStore::propertyByUid(s, properties[i]);
      if (!def) continue;
      if (auto pair = PropertyConfig::pair(def->config)) properties.push_back(std::move(*pair));
    }
    // Two expired properties that are each other's pair give a, b, b, a at this point; without
    // this step the answer would count 4 instead of 2.
    properties = distinctUids(properties, true);
    const std::vector<std::string> options = uidsOf(s, kExpiredOptions, cutoff);
    const std::vector<std::string> views = uidsOf(s, kExpiredViews, cutoff);

    SchemaPurgeStore(context_).purgeProperties(s, properties);
    deleteByUid(s, kDeleteOptions, options);
    context_.tombstone(s, CollectionSchemaStore::kOptionEntity, options);
    deleteByUid(s, kDeleteViews, views);
    context_.tombstone(s, CollectionSchemaStore::kViewEntity, views);
    return static_cast<int>(properties.size() + options.size() + views.size());
  });
}

}  // namespace vellumo
