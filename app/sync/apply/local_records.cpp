/*
 * Maps an entity name to fixed SQL on that entity's table, so one set of functions can look up,
 * list and search records of different entities. The per-entity queries are literals joined at
 * compile time; uidsReferencing builds its text at run time, but takes table and column names from
 * the constant lists here. Uids, entity names and limits are bound as arguments. Lookups of a
 * stamp or a full record try the live row first and fall back to sync_tombstones, which the
 * entities share. Nothing here keeps state or opens a transaction.
 */
#include "sync/apply/local_records.h"

#include <stdexcept>
#include <string_view>

#include "store/engine/chunked.h"
#include "store/engine/row_records.h"
#include "store/engine/sql_session.h"
#include "store/sync/sync_payloads.h"

namespace vellumo {
namespace {

using Json = nlohmann::ordered_json;

// One entity with its ready-made queries. They bind different arguments: selectRow, selectStamp
// and exists take the uid, allUids takes the entity (for its tombstone half), and uidsAfter takes
// the lower bound, the entity and the limit.
struct EntityTable {
  std::string_view entity;
  const char* table;
  // Reads the row of a uid and builds its outgoing payload.
  const char* selectRow;
  const char* selectStamp;
  const char* exists;
  // UNION, not UNION ALL: a uid that has both a row and a tombstone comes out once.
  const char* allUids;
  // The numbered arguments let ?1, the lower bound, serve both halves of the union while being
  // passed once.
  const char* uidsAfter;
  std::optional<Json> (*payload)(const SqlRow& row);
};

// Gives each row type a plain function of one common signature, so that differently typed encoders
// fit the same `payload` pointer.
template <typename Row, Json (*Encode)(const Row&)>
std::optional<Json> encodeRow(const SqlRow& row) {
  return Encode(Row::map(row));
}

// The compiler joins adjacent string literals, so `table` has to be a literal, not a variable. For
// "pages" the stamp query becomes SELECT hlc FROM pages WHERE uid = ? LIMIT 1.
#define VELLUMO_ENTITY_TABLE(entity, table, Row, encode)                                                   \
  EntityTable {                                                                                            \
    entity, table, "SELECT * FROM " table " WHERE uid = ? LIMIT 1",                                        \
        "SELECT hlc FROM " table " WHERE uid = ? LIMIT 1", "SELECT 1 AS x FROM " table " WHERE uid = ? LIMIT 1", \
        "SELECT uid FROM " table " UNION SELECT uid FROM sync_tombstones WHERE entity = ?",                \
        "SELECT uid FROM " table " WHERE uid > ?1 UNION SELECT uid FROM sync_tombstones WHERE entity = ?2 "  \
        "AND uid > ?1 ORDER BY uid LIMIT ?3",                                                                \
        &encodeRow<Row, &SyncPayloads::encode>                                                             \
  }

const EntityTable kEntityTables[] = {
    VELLUMO_ENTITY_TABLE("page", "pages", PageRow, page),
    VELLUMO_ENTITY_TABLE("block", "blocks", BlockRow, block),
    VELLUMO_ENTITY_TABLE("property", "properties", PropertyRow, property),
    VELLUMO_ENTITY_TABLE("property_option", "property_options", PropertyOptionRow, propertyOption),
    VELLUMO_ENTITY_TABLE("property_value", "property_values", PropertyValueRow, propertyValue),
    VELLUMO_ENTITY_TABLE("relation_link", "relation_links", RelationLinkRow, relationLink),
    VELLUMO_ENTITY_TABLE("view", "views", ViewRow, view),
    VELLUMO_ENTITY_TABLE("attachment", "attachments", AttachmentRow, attachment),
};

#undef VELLUMO_ENTITY_TABLE

// Pairs a payload field with its column. A field that is not listed never reaches a query text.
struct RefColumn {
  std::string_view field;
  const char* column;
};
constexpr RefColumn kRefColumns[] = {
    {"parentUid", "parent_uid"},   {"collectionUid", "collection_uid"}, {"pageUid", "page_uid"},
    {"propertyUid", "property_uid"}, {"fromPageUid", "from_page_uid"},  {"toPageUid", "to_page_uid"},
    {"blockUid", "block_uid"},
};

constexpr const char* kTombstone = "SELECT hlc FROM sync_tombstones WHERE entity = ? AND uid = ?";

// Answers nullptr for an unknown name, which lets localRecord and localStamp go on to the
// tombstones; tableFor throws instead.
const EntityTable* findTable(const std::string& entity) {
  for (const EntityTable& table : kEntityTables) {
    if (table.entity == entity) return &table;
  }
  return nullptr;
}

const EntityTable& tableFor(const std::string& entity) {
  const EntityTable* table = findTable(entity);
  if (table == nullptr) throw std::invalid_argument("entidade desconhecida: " + entity);
  return *table;
}

std::optional<std::string> tombstoneStamp(SqlSession& session, const std::string& entity, const std::string& uid) {
  const SqlRows rows = session.select(kTombstone, {entity, uid});
  if (rows.empty()) return std::nullopt;
  return rows.front().text("hlc");
}

}  // namespace

const char* LocalRecords::tableOf(const std::string& entity) { return tableFor(entity).table; }

const char* LocalRecords::columnOf(const std::string& field) {
  for (const RefColumn& ref : kRefColumns) {
    if (ref.field == field) return ref.column;
  }
  return nullptr;
}

std::optional<LocalRecord> LocalRecords::localRecord(SqlSession& session, const std::string& entity,
                                                     const std::string& uid) {
  if (const EntityTable* table = findTable(entity)) {
    const SqlRows rows = session.select(table->selectRow, {uid});
    // A live row wins even if a tombstone of the same uid is stored as well.
    if (!rows.empty()) return LocalRecord{rows.front().text("hlc"), false, table->payload(rows.front())};
  }
  if (auto stamp = tombstoneStamp(session, entity, uid)) return LocalRecord{std::move(*stamp), true, std::nullopt};
  return std::nullopt;
}

// Has to choose as localRecord does, row before tombstone: the applier compares this stamp and, on
// a tie, loads the full record expecting the same version.
std::optional<LocalStamp> LocalRecords::localStamp(SqlSession& session, const std::string& entity,
                                                   const std::string& uid) {
  if (const EntityTable* table = findTable(entity)) {
    const SqlRows rows = session.select(table->selectStamp, {uid});
    if (!rows.empty()) return LocalStamp{rows.front().text("hlc"), false};
  }
  if (auto stamp = tombstoneStamp(session, entity, uid)) return LocalStamp{std::move(*stamp), true};
  return std::nullopt;
}

// Looks at the entity's table alone, so a uid with only a tombstone answers false.
bool LocalRecords::exists(SqlSession& session, const std::string& entity, const std::string& uid) {
  return !session.select(tableFor(entity).exists, {uid}).empty();
}

std::vector<std::string> LocalRecords::allUidsWithTombstones(SqlSession& session, const std::string& entity) {
  std::vector<std::string> uids;
  for (const SqlRow& row : session.select(tableFor(entity).allUids, {entity})) uids.push_back(row.text("uid"));
  return uids;
}

// To walk on, pass the last uid received as `after`; the strict comparison keeps it from coming
// twice. With uids a, b, c, d and a limit of 2, an empty `after` gives a and b, then b gives c and
// d, then d gives nothing.
std::vector<std::string> LocalRecords::uidsWithTombstonesAfter(SqlSession& session, const std::string& entity,
                                                             const std::string& after, std::size_t limit) {
  std::vector<std::string> uids;
  uids.reserve(limit);
  for (const SqlRow& row :
       session.select(tableFor(entity).uidsAfter, {after, entity, static_cast<std::int64_t>(limit)})) {
    uids.push_back(row.text("uid"));
  }
  return uids;
}

std::vector<std::string> LocalRecords::uidsReferencing(SqlSession& session, const std::string& entity,
                                                       const std::string& field,
                                                       const std::vector<std::string>& uids) {
  const char* column = columnOf(field);
  // Checked before tableFor, so with no uids or an unlisted field even an unknown entity gives an
  // empty answer rather than an exception.
  if (column == nullptr || uids.empty()) return {};
  const std::string head = std::string("SELECT uid FROM ") + tableFor(entity).table + " WHERE " + column + " IN (";
  std::vector<std::string> found;
  // Slicing bounds the arguments bound per statement: 1200 uids run as 500, 500 and 200. A uid
  // repeated in two slices would list its records twice, so callers should pass distinct uids.
  for (const auto slice : chunked(uids)) {
    const SqlArgs args(slice.begin(), slice.end());
    for (const SqlRow& row : session.select(head + placeholders(slice.size()) + ")", args)) {
      found.push_back(row.text("uid"));
    }
  }
  return found;
}

}  // namespace vellumo
