#include "store/collections/property_value_store.h"

#include "store/collections/collection_rows.h"
#include "store/engine/chunked.h"
#include "store/engine/db_time.h"
#include "store/engine/derived_uid.h"
#include "store/engine/sql_session.h"
#include "store/write/store_context.h"

namespace vellumo {
namespace {

constexpr const char* kUpsert =
    "INSERT INTO property_values (page_uid, property_uid, value, text_value, num_value, num_value2, legacy_value, "
    "updated_at, hlc, uid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(page_uid, property_uid) DO UPDATE SET "
    "value = excluded.value, text_value = excluded.text_value, num_value = excluded.num_value, "
    "num_value2 = excluded.num_value2, legacy_value = excluded.legacy_value, updated_at = excluded.updated_at, "
    "hlc = excluded.hlc, uid = excluded.uid";
constexpr const char* kDelete = "DELETE FROM property_values WHERE page_uid = ? AND property_uid = ?";
constexpr const char* kValueOf = "SELECT * FROM property_values WHERE page_uid = ? AND property_uid = ?";
constexpr const char* kValuesOfPages = "SELECT * FROM property_values WHERE page_uid IN (";
constexpr const char* kValuesOfProperty = "SELECT * FROM property_values WHERE property_uid = ?";
constexpr const char* kPagesWithValue =
    "SELECT page_uid FROM property_values WHERE property_uid = ? ORDER BY page_uid";
constexpr const char* kValuesOfPagesFor = "SELECT * FROM property_values WHERE property_uid = ? AND page_uid IN (";

std::vector<PropertyValueRecord> readValues(const SqlRows& rows) {
  return CollectionRows::readAll<PropertyValueRow>(rows, CollectionRows::toValue);
}

}  // namespace

void PropertyValueStore::upsert(SqlSession& session, const PropertyValueColumns& columns, const std::string& hlc,
                                const std::optional<std::string>& legacyValue, const std::string& pageUid,
                                const std::string& propertyUid, Time updatedAt, const std::string& valueJson) const {
  std::string uid = DerivedUid::propertyValue(pageUid, propertyUid);
  session.execute(kUpsert, {pageUid, propertyUid, valueJson, sqlValue(columns.textValue), sqlValue(columns.numValue),
                            sqlValue(columns.numValue2), sqlValue(legacyValue), DbTime::toMillis(updatedAt), hlc, uid});
  context_.enqueue(session, kEntity, {std::move(uid)});
}

bool PropertyValueStore::remove(SqlSession& session, const std::string& pageUid,
                                const std::string& propertyUid) const {
  const std::int64_t before = session.totalChanges();
  session.execute(kDelete, {pageUid, propertyUid});
  if (session.totalChanges() == before) return false;
  context_.tombstone(session, kEntity, {DerivedUid::propertyValue(pageUid, propertyUid)});
  return true;
}

std::optional<PropertyValueRecord> PropertyValueStore::valueOf(SqlSession& session, const std::string& pageUid,
                                                               const std::string& propertyUid) {
  const SqlRows rows = session.select(kValueOf, {pageUid, propertyUid});
  if (rows.empty()) return std::nullopt;
  return CollectionRows::toValue(PropertyValueRow::map(rows.front()));
}

std::vector<PropertyValueRecord> PropertyValueStore::valuesOfPages(SqlSession& session,
                                                                   const std::vector<std::string>& pageUids) {
  return CollectionRows::readInSlices<PropertyValueRow>(session, kValuesOfPages, ")", pageUids, CollectionRows::toValue);
}

std::vector<std::string> PropertyValueStore::pagesWithValue(SqlSession& session, const std::string& propertyUid) {
  std::vector<std::string> pages;
  for (const SqlRow& row : session.select(kPagesWithValue, {propertyUid})) pages.push_back(row.text("page_uid"));
  return pages;
}

std::vector<PropertyValueRecord> PropertyValueStore::valuesOfPagesFor(SqlSession& session,
                                                                      const std::string& propertyUid,
                                                                      const std::vector<std::string>& pageUids) {
  if (pageUids.empty()) return {};
  SqlArgs args{propertyUid};
  args.insert(args.end(), pageUids.begin(), pageUids.end());
  return readValues(session.select(kValuesOfPagesFor + placeholders(pageUids.size()) + ")", args));
}

std::vector<PropertyValueRecord> PropertyValueStore::valuesOfProperty(SqlSession& session,
                                                                      const std::string& propertyUid) {
  return readValues(session.select(kValuesOfProperty, {propertyUid}));
}

}  // namespace vellumo
