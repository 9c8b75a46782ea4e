// PropertyValueStore: the table-level reads and writes of property values.
//
// A row is keyed by (page, property) and carries the derived uid that sync
// finds it by. Runs on the database worker inside the caller's unit of work;
// a statement failure aborts it, and nothing is reported to sync for a
// statement that failed.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/properties/property_value_columns.h"
#include "store/collections/property_value_record.h"

namespace vellumo {

class SqlSession;
class StoreContext;

class PropertyValueStore {
 public:
  static constexpr const char* kEntity = "property_value";
  using Time = PropertyValueRecord::Time;

  // Borrows `context`, which must outlive this object.
  explicit PropertyValueStore(const StoreContext& context) : context_(context) {}
  PropertyValueStore(const PropertyValueStore&) = delete;
  PropertyValueStore& operator=(const PropertyValueStore&) = delete;

  // Inserts the row or rewrites every column of the existing one (a missing
  // legacy value clears the stored one), then reports its derived uid.
  // `valueJson` is the value's JSON text, or "null" for a row that keeps
  // only its legacy value.
  void upsert(SqlSession& session, const PropertyValueColumns& columns, const std::string& hlc,
              const std::optional<std::string>& legacyValue, const std::string& pageUid,
              const std::string& propertyUid, Time updatedAt, const std::string& valueJson) const;
  // The value store's delete: removes the row of (page, property) and, only
  // when there was one, tombstones its derived uid. Answers whether a row
  // went.
  bool remove(SqlSession& session, const std::string& pageUid, const std::string& propertyUid) const;

  // upsert and remove without their reports, for a batch that reports all
  // its rows at once. A write with `stored` (read in this transaction)
  // rewrites that row in place while it carries the derived uid, which
  // leaves the key lookup and the uid index out, and the text and number
  // indexes too when those projections stay; any other write upserts. The write
  // answers the derived uid.
  static std::string writeUnreported(SqlSession& session, const PropertyValueColumns& columns, const std::string& hlc,
                                     const std::optional<std::string>& legacyValue, const std::string& pageUid,
                                     const std::string& propertyUid, Time updatedAt, const std::string& valueJson,
                                     const std::optional<StoredValueRow>& stored);
  static bool removeUnreported(SqlSession& session, const std::string& pageUid, const std::string& propertyUid);

  static std::optional<PropertyValueRecord> valueOf(SqlSession& session, const std::string& pageUid,
                                                    const std::string& propertyUid);
  // Each page once, in slices of 500; no order inside a slice.
  static std::vector<PropertyValueRecord> valuesOfPages(SqlSession& session, const std::vector<std::string>& pageUids);
  // The stored value texts of the pages, each row handed to `each` (page
  // uid, property uid, value JSON) as it is read; each page once, in slices
  // of 500, a page's rows one after another. Reads only these three columns
  // and builds no record, for loading many entries at once.
  using EachValueText =
      std::function<void(const std::string& pageUid, const std::string& propertyUid, const std::string& value)>;
  static void eachValueTextOfPages(SqlSession& session, const std::vector<std::string>& pageUids,
                                   const EachValueText& each);
  // In no particular order.
  static std::vector<PropertyValueRecord> valuesOfProperty(SqlSession& session, const std::string& propertyUid);
  // Every row of the property with where it lies, in file order; the
  // records without their update times and clock stamps.
  static std::vector<StoredValue> storedValuesOfProperty(SqlSession& session, const std::string& propertyUid);
  // Where the property's rows lie, in file order, and the rows at some of
  // those places (at most 500 of them), in file order.
  static std::vector<std::int64_t> rowIdsOfProperty(SqlSession& session, const std::string& propertyUid);
  static std::vector<StoredValue> storedValuesAt(SqlSession& session, const std::vector<std::int64_t>& rowIds);

 private:
  const StoreContext& context_;
};

}  // namespace vellumo
