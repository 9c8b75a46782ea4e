// CollectionRows: the rows of the collection tables read as their records.
//
// Reading is forgiving where stored JSON is concerned: a property config
// that is not a JSON object reads as {}, a view config that cannot be read as
// the default configuration, an unknown status group as none and an unknown
// view type as table; a row never fails to read for its JSON.
#pragma once

#include "model/collections/collection_view.h"
#include "model/collections/property_def.h"
#include "model/properties/property_option.h"
#include "model/collections/relation_link.h"
#include "store/engine/chunked.h"
#include "store/collections/property_value_record.h"
#include "store/engine/row_records.h"
#include "store/engine/sql_session.h"
#include "store/write/store_context.h"

namespace vellumo {

struct CollectionRows {
  static PropertyDef toProperty(const PropertyRow& row);
  static PropertyOption toOption(const PropertyOptionRow& row);
  static CollectionView toView(const ViewRow& row);
  static PropertyValueRecord toValue(const PropertyValueRow& row);
  static RelationLink toLink(const RelationLinkRow& row);

  // Every row of `rows` through `read(Row::map(row))`, in order.
  template <typename Row, typename Read>
  static auto readAll(const SqlRows& rows, Read read) {
    return readEachRow(rows, [&read](const SqlRow& row) { return read(Row::map(row)); });
  }
  // The records of head + one placeholder per uid + tail, run once per
  // slice of the distinct `uids` and appended slice after slice.
  template <typename Row, typename Read>
  static auto readInSlices(SqlSession& session, const char* head, const char* tail,
                           const std::vector<std::string>& uids, Read read) {
    decltype(readAll<Row>(SqlRows{}, read)) records;
    const std::vector<std::string> distinct = distinctUids(uids);
    for (const auto slice : chunked(distinct)) {
      const SqlRows rows = session.select(head + placeholders(slice.size()) + tail, SqlArgs(slice.begin(), slice.end()));
      for (auto& record : readAll<Row>(rows, read)) records.push_back(std::move(record));
    }
    return records;
  }
};

}  // namespace vellumo
