// CollectionViewQuery: which entries of a collection a view shows, selected
// by the database.
//
// Filters on properties become one condition each over the pages table:
// the entry's uid in (or not in) the set of pages whose value passes the
// filter (with a search text, which leaves few entries to test, a
// correlated EXISTS over the entry's value instead), or a correlated EXISTS
// over the relation links. When one value filter passes few entries (as
// measured on the first entries in view order), its pages select the entries,
// which are read by uid, and the other value filters look up those entries'
// values, the ones that pass the fewest first. Filters on the page title are
// tested on the rows that come back; the search text joins the full-text tables. The statement is
// put together from the fixed texts of this file alone: every uid, filter
// value, date bound and search word is a bound argument (texts as TEXT,
// numbers of number filters as REAL, milliseconds as INTEGER).
//
// Stored value JSON that is damaged reads as no value: one broken row never
// fails the view.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/collections/collection_view_config.h"
#include "model/collections/date_range.h"
#include "model/collections/property_def.h"
#include "store/engine/sql_value.h"

namespace vellumo {

class SqlSession;

// One run of a view's query.
struct EntryQuery {
  std::string collectionUid;
  std::vector<ViewFilter> filters;  // in stored order
  std::optional<std::string> searchText;

  friend bool operator==(const EntryQuery&, const EntryQuery&) = default;
};

// A condition of the statement with its arguments in binding order.
struct SqlCondition {
  std::string sql;
  SqlArgs args;

  friend bool operator==(const SqlCondition&, const SqlCondition&) = default;
};

class CollectionViewQuery {
 public:
  using Time = std::chrono::sys_time<std::chrono::milliseconds>;

  // More distinct one- and two-character CJK search words than this (each
  // is one LIKE test, which no full-text table serves) select nothing: the
  // statement would otherwise grow past what the engine accepts.
  static constexpr std::size_t kMaxShortCjkTokens = 256;

  // The statement of a query, and the title filters its rows must pass.
  struct Statement {
    SqlCondition query;
    std::vector<ViewFilter> titleFilters;
  };

  // The uids of the entries the query selects, by sort key then uid.
  // Entries in the trash, archived entries and templates never count.
  static std::vector<std::string> entriesSql(SqlSession& session, const EntryQuery& query, Time now);
  // The statement entriesSql runs, with the collection's live properties
  // read through `session`.
  static Statement entriesStatement(SqlSession& session, const EntryQuery& query, Time now);

  // The condition of one filter on `property`, or none when the filter
  // selects nothing of its own (an operator the property's type does not
  // have, a value of the wrong kind).
  static std::optional<SqlCondition> filterSql(const ViewFilter& filter, const PropertyDef& property, Time now);
  // Whether `title` passes a filter on the page title.
  static bool titleMatches(const ViewFilter& filter, std::string_view title);
  // The days a date filter covers at `now`, or none for a value that names
  // no day.
  static std::optional<DateRange> dateRange(const ViewFilter& filter, Time now);
  // The test of a stored date against `range` for `op`: values with a time
  // against local midnights, date-only values against UTC midnights.
  static std::optional<SqlCondition> dateValueSql(FilterOp op, const DateRange& range);
};

}  // namespace vellumo
