/*
 * Holds the SQL for properties, options and views and runs it on the session it is given. Reads
 * pick a statement and map the rows through CollectionRows; lookups by many uids go through
 * readInSlices, which completes a statement head with placeholders and a tail. Writes bind a whole
 * record to an upsert and then enqueue its uid in the same session, so the row is in place before
 * it is reported. Property and view writes look at the stored config first when the record carries
 * only the default one.
 */
#include "store/collections/collection_schema_store.h"

#include "store/collections/collection_rows.h"
#include "store/engine/db_time.h"
#include "store/engine/sql_session.h"
#include "store/write/store_context.h"
#include "store/write/stored_sort_keys.h"

namespace vellumo {
namespace {

// Ties on sort_key are broken by uid, so rows with equal keys come back in the same order each
// time.
constexpr const char* kLiveProperties =
    "SELECT * FROM properties WHERE collection_uid = ? AND deleted_at IS NULL ORDER BY sort_key, uid";
constexpr const char* kAllProperties = "SELECT * FROM properties WHERE collection_uid = ? ORDER BY sort_key, uid";
constexpr const char* kPropertyByUid = "SELECT * FROM properties WHERE uid = ?";
constexpr const char* kViewByUid = "SELECT * FROM views WHERE uid = ?";
// propertiesByUids closes this with a bare bracket, so the read has neither a deleted_at filter
// nor an order.
constexpr const char* kPropertiesOf = "SELECT * FROM properties WHERE uid IN (";
constexpr const char* kLiveOptions =
    "SELECT * FROM property_options WHERE property_uid = ? AND deleted_at IS NULL ORDER BY sort_key, uid";
constexpr const char* kAllOptions = "SELECT * FROM property_options WHERE property_uid = ? ORDER BY sort_key, uid";
// Completed with the placeholders of a slice and the matching tail.
constexpr const char* kOptionsOf = "SELECT * FROM property_options WHERE property_uid IN (";
// The order runs over the whole slice, not per property: options of different properties can come
// back interleaved, and a caller who needs them apart has to group them by propertyUid.
constexpr const char* kOptionsTailLive = ") AND deleted_at IS NULL ORDER BY sort_key, uid";
constexpr const char* kOptionsTailAll = ") ORDER BY sort_key, uid";
constexpr const char* kLiveViews =
    "SELECT * FROM views WHERE collection_uid = ? AND deleted_at IS NULL ORDER BY sort_key ASC, uid ASC";
// The first placeholder is the parent uid, the second an exclusive upper bound: with keys a, b and
// c, a bound of c gives b. MAX over no matching rows still yields one row, with k null.
constexpr const char* kMaxPropertyKey =
    "SELECT MAX(sort_key) AS k FROM properties WHERE collection_uid = ? AND sort_key < ?";
constexpr const char* kMaxOptionKey =
    "SELECT MAX(sort_key) AS k FROM property_options WHERE property_uid = ? AND sort_key < ?";
constexpr const char* kMaxViewKey = "SELECT MAX(sort_key) AS k FROM views WHERE collection_uid = ? AND sort_key < ?";

// Values are bound by position, so this column list and the arguments in updateProperty must keep
// the same order. A new column needs an entry here, a placeholder, a bound value and a line in the
// update part; without that last line it would be stored on insert but left alone on conflict.
constexpr const char* kUpsertProperty =
    "INSERT INTO properties (uid, collection_uid, name, type, config, sort_key, deleted_at, created_at, "
    "updated_at, hlc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(uid) DO UPDATE SET "
    "collection_uid = excluded.collection_uid, name = excluded.name, type = excluded.type, "
    "config = excluded.config, sort_key = excluded.sort_key, deleted_at = excluded.deleted_at, "
    "created_at = excluded.created_at, updated_at = excluded.updated_at, hlc = excluded.hlc";
constexpr const char* kUpsertOption =
    "INSERT INTO property_options (uid, property_uid, name, color, status_group, sort_key, deleted_at, "
    "updated_at, hlc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(uid) DO UPDATE SET "
    "property_uid = excluded.property_uid, name = excluded.name, color = excluded.color, "
    "status_group = excluded.status_group, sort_key = excluded.sort_key, deleted_at = excluded.deleted_at, "
    "updated_at = excluded.updated_at, hlc = excluded.hlc";
constexpr const char* kUpsertView =
    "INSERT INTO views (uid, collection_uid, name, type, config, sort_key, deleted_at, updated_at, hlc) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(uid) DO UPDATE SET collection_uid = excluded.collection_uid, "
    "name = excluded.name, type = excluded.type, config = excluded.config, sort_key = excluded.sort_key, "
    "deleted_at = excluded.deleted_at, updated_at = excluded.updated_at, hlc = excluded.hlc";

std::vector<PropertyDef> readProperties(const SqlRows& rows) {
  return CollectionRows::readAll<PropertyRow>(rows, CollectionRows::toProperty);
}

std::vector<PropertyOption> readOptions(const SqlRows& rows) {
  return CollectionRows::readAll<PropertyOptionRow>(rows, CollectionRows::toOption);
}

constexpr const char* kPropertyConfigOf = "SELECT config FROM properties WHERE uid = ?";
constexpr const char* kViewConfigOf = "SELECT config FROM views WHERE uid = ?";

// An unreadable stored config reads as the default one. Saving the row with
// that default unchanged (a rename, a restore) must not overwrite what the
// user had: the stored text stays until the config itself is edited. Gives
// the stored text when it is unreadable.
std::optional<std::string> keptUnreadableConfig(SqlSession& session, const char* sql, const std::string& uid,
                                                bool (*readable)(const std::string&)) {
  // Has to run before the upsert, which would replace the text looked for here.
  const SqlRows rows = session.select(sql, {uid});
  // No row means the save is an insert, so there is nothing to keep.
  if (rows.empty()) return std::nullopt;
  std::optional<std::string> stored = rows.front().optionalText("config");
  // For a null column or a readable text the caller writes the record's own config.
  if (!stored || readable(*stored)) return std::nullopt;
  return stored;
}

}  // namespace

std::vector<PropertyDef> CollectionSchemaStore::propertiesOf(SqlSession& session, const std::string& collectionUid,
                                                             bool includeDeleted) {
  return readProperties(session.select(includeDeleted ? kAllProperties : kLiveProperties, {collectionUid}));
}

std::optional<PropertyDef> CollectionSchemaStore::propertyByUid(SqlSession& session, const std::string& uid) {
  const SqlRows rows = session.select(kPropertyByUid, {uid});
  if (rows.empty()) return std::nullopt;
  return CollectionRows::toProperty(PropertyRow::map(rows.front()));
}

std::vector<PropertyDef> CollectionSchemaStore::propertiesByUids(SqlSession& session,
                                                                 const std::vector<std::string>& uids) {
  // Uids that match no row are simply absent, so the result can be shorter than `uids` and must
  // not be paired with it by index.
  return CollectionRows::readInSlices<PropertyRow>(session, kPropertiesOf, ")", uids, CollectionRows::toProperty);
}

std::vector<PropertyOption> CollectionSchemaStore::optionsOfProperty(SqlSession& session,
                                                                     const std::string& propertyUid,
                                                                     bool includeDeleted) {
  return readOptions(session.select(includeDeleted ? kAllOptions : kLiveOptions, {propertyUid}));
}

std::vector<PropertyOption> CollectionSchemaStore::optionsOfProperties(SqlSession& session,
                                                                       const std::vector<std::string>& uids,
                                                                       bool includeDeleted) {
  return CollectionRows::readInSlices<PropertyOptionRow>(session, kOptionsOf,
                                                         includeDeleted ? kOptionsTailAll : kOptionsTailLive, uids,
                                                         CollectionRows::toOption);
}

std::vector<CollectionView> CollectionSchemaStore::viewsOf(SqlSession& session, const std::string& collectionUid) {
  return CollectionRows::readAll<ViewRow>(session.select(kLiveViews, {collectionUid}), CollectionRows::toView);
}

std::optional<CollectionView> CollectionSchemaStore::viewByUid(SqlSession& session, const std::string& uid) {
  const SqlRows rows = session.select(kViewByUid, {uid});
  if (rows.empty()) return std::nullopt;
  return CollectionRows::toView(ViewRow::map(rows.front()));
}

std::optional<std::string> CollectionSchemaStore::maxSortKey(SqlSession& session, Ordered table,
                                                             const std::string& parentUid) {
  // Anything but properties and options falls through to the views statement, so a new member of
  // Ordered needs its own branch here.
  const char* sql = table == Ordered::properties ? kMaxPropertyKey
                    : table == Ordered::options  ? kMaxOptionKey
                                                 : kMaxViewKey;
  // Only the parent uid is passed; the bound on sort_key is left to StoredSortKeys::highest.
  return StoredSortKeys::highest(session, sql, {parentUid});
}

void CollectionSchemaStore::updateProperty(SqlSession& session, const PropertyDef& p) const {
  std::string config = p.configJson();
  // An empty config may be the fallback of toProperty. With [1] stored and only the name edited,
  // p.config is {}, [1] does not read as a config, and so [1] is written back next to the new
  // name. If the stored config is readable or absent, the {} is written.
  if (p.config.empty()) {
    config = keptUnreadableConfig(session, kPropertyConfigOf, p.uid, [](const std::string& text) {
               return PropertyDef::tryParseConfig(text).has_value();
             }).value_or(std::move(config));
  }
  session.execute(kUpsertProperty, {p.uid, p.collectionUid, p.name, p.type, config, p.sortKey,
                                    sqlValue(DbTime::toMillis(p.deletedAt)), DbTime::toMillis(p.createdAt),
                                    DbTime::toMillis(p.updatedAt), p.hlc});
  context_.enqueue(session, kPropertyEntity, {p.uid});
}

void CollectionSchemaStore::updateOption(SqlSession& session, const PropertyOption& o) const {
  const SqlValue group = o.statusGroup ? SqlValue(std::string(o.statusGroup->key())) : SqlValue(SqlNull{});
  session.execute(kUpsertOption, {o.uid, o.propertyUid, o.name, sqlValue(o.color), group, o.sortKey,
                                  sqlValue(DbTime::toMillis(o.deletedAt)), DbTime::toMillis(o.updatedAt), o.hlc});
  context_.enqueue(session, kOptionEntity, {o.uid});
}

// Also updates: on a known uid the statement overwrites the existing row.
void CollectionSchemaStore::insertView(SqlSession& session, const CollectionView& v) const {
  std::string config = v.config.toJson();
  // The same guard as in updateProperty, made against the default that toView falls back to. A
  // view with any other config skips the extra read and replaces whatever text was stored.
  if (v.config == CollectionViewConfig::empty()) {
    config = keptUnreadableConfig(session, kViewConfigOf, v.uid, [](const std::string& text) {
               return CollectionViewConfig::tryDecode(text).has_value();
             }).value_or(std::move(config));
  }
  session.execute(kUpsertView, {v.uid, v.collectionUid, v.name, std::string(v.type.key()), config,
                                v.sortKey, sqlValue(DbTime::toMillis(v.deletedAt)), DbTime::toMillis(v.updatedAt), v.hlc});
  context_.enqueue(session, kViewEntity, {v.uid});
}

}  // namespace vellumo
