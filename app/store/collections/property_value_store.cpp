/*
 * Reads and writes the rows of property_values, keyed by page and property. The reporting writes
 * wrap the unreported ones: an upsert passes its derived uid on to sync, and a delete records a
 * tombstone only when a row went. For a rewrite of many rows, the stored reads say where each row
 * lies, and the write takes that place back to update the row directly. When the place no longer
 * holds that row, the write falls back to the keyed upsert, so a place is a shortcut and not a
 * second key.
 */
#include "store/collections/property_value_store.h"

#include "store/collections/collection_rows.h"
#include "store/engine/chunked.h"
#include "store/engine/column_map.h"
#include "store/engine/db_time.h"
#include "store/engine/derived_uid.h"
#include "store/engine/sql_session.h"
#include "store/write/store_context.h"

namespace vellumo {
namespace {

// The conflict target is the (page, property) key, so a second write for the same pair updates the
// existing row where it lies. The uid is written as well, which puts a stale one right.
constexpr const char* kUpsert =
    "INSERT INTO property_values (page_uid, property_uid, value, text_value, num_value, num_value2, legacy_value, "
    "updated_at, hlc, uid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(page_uid, property_uid) DO UPDATE SET "
    "value = excluded.value, text_value = excluded.text_value, num_value = excluded.num_value, "
    "num_value2 = excluded.num_value2, legacy_value = excluded.legacy_value, updated_at = excluded.updated_at, "
    "hlc = excluded.hlc, uid = excluded.uid";
constexpr const char* kDelete = "DELETE FROM property_values WHERE page_uid = ? AND property_uid = ?";
constexpr const char* kValueOf = "SELECT * FROM property_values WHERE page_uid = ? AND property_uid = ?";
constexpr const char* kValuesOfPages = "SELECT * FROM property_values WHERE page_uid IN (";
// eachValueTextOfPages reads these columns by position, so their order here must match the order
// it hands them on.
constexpr const char* kValueTextsOfPages = "SELECT page_uid, property_uid, value FROM property_values WHERE page_uid IN (";
constexpr const char* kValuesOfProperty = "SELECT * FROM property_values WHERE property_uid = ?";
// The rewrite in place of a row read in the same transaction, found where
// it lies and known by its derived uid (a row put there since, or one that
// carries a stale uid, changes nothing and is upserted instead); the uid
// and the key stay as they are.
constexpr const char* kRewriteAt =
    "UPDATE property_values SET value = ?, text_value = ?, num_value = ?, num_value2 = ?, legacy_value = ?, "
    "updated_at = ?, hlc = ? WHERE rowid = ? AND uid = ?";
// The same for a row whose indexed projections stay: the text and number
// indexes are not touched (num_value2 is in none).
constexpr const char* kRewriteValueAt =
    "UPDATE property_values SET value = ?, num_value2 = ?, legacy_value = ?, updated_at = ?, hlc = ? "
    "WHERE rowid = ? AND uid = ?";
// A property's rows for a rewrite, in file order. Every column read here is
// in the filter index, so the read stays in the index and never visits the
// table, whose pages hold the rows of every property of the collection;
// the legacy texts come from the few rows the legacy index names.
constexpr const char* kStoredValuesOfProperty =
    "SELECT rowid AS row_id, page_uid, value, text_value, num_value FROM property_values WHERE property_uid = ? "
    "ORDER BY rowid";
// Needs the same order as kStoredValuesOfProperty, because storedValuesOfProperty walks the two
// results side by side.
constexpr const char* kLegacyValuesOfProperty =
    "SELECT rowid AS row_id, legacy_value FROM property_values WHERE property_uid = ? AND legacy_value IS NOT NULL "
    "ORDER BY rowid";
constexpr const char* kRowIdsOfProperty =
    "SELECT rowid AS row_id FROM property_values WHERE property_uid = ? ORDER BY rowid";
// Completed with the placeholders of a slice and the tail.
constexpr const char* kStoredValuesAt = "SELECT *, rowid AS row_id FROM property_values WHERE rowid IN (";
constexpr const char* kStoredValuesAtTail = ") ORDER BY rowid";

std::vector<PropertyValueRecord> readValues(const SqlRows& rows) {
  return CollectionRows::readAll<PropertyValueRow>(rows, CollectionRows::toValue);
}

// Expects row_id beside the table's own columns, as kStoredValuesAt selects it. Each row is mapped
// once and serves both halves, since the record does not carry the projections.
std::vector<StoredValue> readStored(const SqlRows& rows) {
  std::vector<StoredValue> stored;
  stored.reserve(rows.size());
  for (const SqlRow& row : rows) {
    const PropertyValueRow mapped = PropertyValueRow::map(row);
    stored.push_back({{row.integer("row_id"), mapped.textValue, mapped.numValue}, CollectionRows::toValue(mapped)});
  }
  return stored;
}

}  // namespace

void PropertyValueStore::upsert(SqlSession& session, const PropertyValueColumns& columns, const std::string& hlc,
                                const std::optional<std::string>& legacyValue, const std::string& pageUid,
                                const std::string& propertyUid, Time updatedAt, const std::string& valueJson) const {
  // No stored place is given, so this takes the keyed upsert.
  std::string uid =
      writeUnreported(session, columns, hlc, legacyValue, pageUid, propertyUid, updatedAt, valueJson, std::nullopt);
  context_.enqueue(session, kEntity, {std::move(uid)});
}

bool PropertyValueStore::remove(SqlSession& session, const std::string& pageUid,
                                const std::string& propertyUid) const {
  // Without a row there is nothing for sync to delete, so no tombstone is written.
  if (!removeUnreported(session, pageUid, propertyUid)) return false;
  context_.tombstone(session, kEntity, {DerivedUid::propertyValue(pageUid, propertyUid)});
  return true;
}

// Tries the row's own place first and the key second. Both ways write the same values, and both
// answer the uid derived from the page and the property, so the caller can report it without
// knowing which way was taken.
std::string PropertyValueStore::writeUnreported(SqlSession& session, const PropertyValueColumns& columns,
                                                const std::string& hlc, const std::optional<std::string>& legacyValue,
                                                const std::string& pageUid, const std::string& propertyUid,
                                                Time updatedAt, const std::string& valueJson,
                                                const std::optional<StoredValueRow>& stored) {
  std::string uid = DerivedUid::propertyValue(pageUid, propertyUid);
  if (stored) {
    // An update that matches no row is no error, so the connection's change counter has to tell
    // whether the place was hit.
    const std::int64_t before = session.totalChanges();
    // Two absent projections count as equal. A stored number 3 rewritten as 3 with the same text
    // takes the short update; 3 rewritten as 4 takes the full one, which has to move the number's
    // index entry.
    if (stored->textValue == columns.textValue && stored->numValue == columns.numValue) {
      session.execute(kRewriteValueAt, {valueJson, sqlValue(columns.numValue2), sqlValue(legacyValue),
                                        DbTime::toMillis(updatedAt), hlc, stored->rowId, uid});
    } else {
      session.execute(kRewriteAt, {valueJson, sqlValue(columns.textValue), sqlValue(columns.numValue),
                                   sqlValue(columns.numValue2), sqlValue(legacyValue), DbTime::toMillis(updatedAt),
                                   hlc, stored->rowId, uid});
    }
    // SQLite counts a matched row even when its columns keep their values, so an unchanged counter
    // means that the place missed and the upsert below must do the write.
    if (session.totalChanges() != before) return uid;
  }
  session.execute(kUpsert, {pageUid, propertyUid, valueJson, sqlValue(columns.textValue), sqlValue(columns.numValue),
                            sqlValue(columns.numValue2), sqlValue(legacyValue), DbTime::toMillis(updatedAt), hlc, uid});
  return uid;
}

bool PropertyValueStore::removeUnreported(SqlSession& session, const std::string& pageUid,
                                          const std::string& propertyUid) {
  // The counter's difference tells a deleted row from a key that had none.
  const std::int64_t before = session.totalChanges();
  session.execute(kDelete, {pageUid, propertyUid});
  return session.totalChanges() != before;
}

std::optional<PropertyValueRecord> PropertyValueStore::valueOf(SqlSession& session, const std::string& pageUid,
                                                               const std::string& propertyUid) {
  // The upsert's conflict target requires the pair to be unique, so there is one row at most.
  const SqlRows rows = session.select(kValueOf, {pageUid, propertyUid});
  if (rows.empty()) return std::nullopt;
  return CollectionRows::toValue(PropertyValueRow::map(rows.front()));
}

std::vector<PropertyValueRecord> PropertyValueStore::valuesOfPages(SqlSession& session,
                                                                   const std::vector<std::string>& pageUids) {
  return CollectionRows::readInSlices<PropertyValueRow>(session, kValuesOfPages, ")", pageUids, CollectionRows::toValue);
}

void PropertyValueStore::eachValueTextOfPages(SqlSession& session, const std::vector<std::string>& pageUids,
                                              const EachValueText& each) {
  // An IN list hides a repeated uid only within one slice. A uid at positions 10 and 550 would
  // fall into two slices and have its rows handed over twice.
  const std::vector<std::string> distinct = distinctUids(pageUids);
  for (const auto slice : chunked(distinct)) {
    // The page key's index gives a page's rows together.
    session.selectEach(kValueTextsOfPages + placeholders(slice.size()) + ") ORDER BY page_uid",
                       SqlArgs(slice.begin(), slice.end()), [&each](SqlRow& row) {
                         each(sqlToText(row.at(0)), sqlToText(row.at(1)), sqlToText(row.at(2)));
                       });
  }
}

std::vector<PropertyValueRecord> PropertyValueStore::valuesOfProperty(SqlSession& session,
                                                                      const std::string& propertyUid) {
  return readValues(session.select(kValuesOfProperty, {propertyUid}));
}

// Merges two reads by rowid, so that legacy texts are fetched only for the rows that have one.
// With rows 2, 4, 7 and 9 and legacy rows 4 and 9, the cursor waits at 4 during row 2, matches at
// 4, moves on to 9 during row 7 and matches again at 9. If either read lost its order, legacy
// texts would be passed over without an error.
std::vector<StoredValue> PropertyValueStore::storedValuesOfProperty(SqlSession& session,
                                                                    const std::string& propertyUid) {
  SqlRows legacyRows = session.select(kLegacyValuesOfProperty, {propertyUid});
  SqlRows rows = session.select(kStoredValuesOfProperty, {propertyUid});
  std::vector<StoredValue> stored;
  stored.reserve(rows.size());
  // Both reads are in file order: the legacy texts are met in turn.
  auto legacy = legacyRows.begin();
  for (SqlRow& row : rows) {
    bool damaged = false;
    std::size_t hint = 0;
    StoredValue value;
    value.row.rowId = row_codec::read<row_codec::Integer>(row, "row_id", damaged, hint);
    value.record.pageUid = row_codec::take<row_codec::Text>(row, "page_uid", damaged, hint);
    // Not selected, since the statement's condition already fixes it for all the rows.
    value.record.propertyUid = propertyUid;
    value.record.value = row_codec::take<row_codec::Text>(row, "value", damaged, hint);
    value.row.textValue = row_codec::take<row_codec::OptText>(row, "text_value", damaged, hint);
    value.row.numValue = row_codec::read<row_codec::OptReal>(row, "num_value", damaged, hint);
    while (legacy != legacyRows.end() && legacy->integer("row_id") < value.row.rowId) ++legacy;
    if (legacy != legacyRows.end() && legacy->integer("row_id") == value.row.rowId) {
      // The legacy row belongs to another result with columns of its own, so the lookup starts
      // afresh.
      hint = 0;
      value.record.legacyValue = row_codec::take<row_codec::OptText>(*legacy, "legacy_value", damaged, hint);
    }
    stored.push_back(std::move(value));
  }
  return stored;
}

std::vector<std::int64_t> PropertyValueStore::rowIdsOfProperty(SqlSession& session, const std::string& propertyUid) {
  std::vector<std::int64_t> rowIds;
  for (const SqlRow& row : session.select(kRowIdsOfProperty, {propertyUid})) rowIds.push_back(row.integer("row_id"));
  return rowIds;
}

// The answer follows the rowid order, not that of `rowIds`, and a place that holds no row any more
// is simply absent. Match the results by their rowId and not by position.
std::vector<StoredValue> PropertyValueStore::storedValuesAt(SqlSession& session,
                                                            const std::vector<std::int64_t>& rowIds) {
  if (rowIds.empty()) return {};
  const SqlArgs args(rowIds.begin(), rowIds.end());
  // All ids go into one statement, one placeholder each. Unlike the reads by page, this one does
  // no slicing, so keeping to the limit is up to the caller.
  return readStored(session.select(kStoredValuesAt + placeholders(rowIds.size()) + kStoredValuesAtTail, args));
}

}  // namespace vellumo
