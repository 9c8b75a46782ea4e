// InsertValidation: the row checks applied before a row is written.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "store/engine/column_map.h"
#include "store/engine/schema.h"

namespace vellumo {

// A row that the table cannot take; the message lists every rejected column.
class InvalidDataError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

struct InsertValidation {
  static constexpr const char* kNotNullable =
      "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.";
  static constexpr const char* kRequired = "This value was required, but isn't present";

  // Checks `row` (the columns it carries) against `table`: a null in a NOT
  // NULL column is rejected; on an insert, so is every NOT NULL column
  // without a default that the row leaves out. Throws InvalidDataError
  // naming the row by `describe()` (called only then) and one line per rejected column, in column order.
  static void check(const TableSpec& table, const ColumnMap& row, bool isInsert,
                    const std::function<std::string()>& describe);
  // "page_uid" → "pageUid": the record field name of a column.
  static std::string fieldName(const std::string& column);
};

}  // namespace vellumo
