/*
 * Compares a row with the constraint text of its table's columns and gathers every objection
 * before throwing, so one exception reports them all. Constraints are searched as plain,
 * case-sensitive substrings.
 */
#include "store/write/insert_validation.h"

#include <cctype>

namespace vellumo {
namespace {

bool contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

}  // namespace

std::string InsertValidation::fieldName(const std::string& column) {
  std::string name;
  bool upper = false;
  for (const char c : column) {
    if (c == '_') {
      upper = true;
      continue;
    }
    // The cast to unsigned char is needed because toupper is undefined for negative values. The
    // flag survives repeated underscores, so "_a__b" gives "AB".
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return name;
}

void InsertValidation::check(const TableSpec& table, const ColumnMap& row, bool isInsert,
                             const std::function<std::string()>& describe) {
  std::string lines;
  for (const TableColumn& column : table.columns) {
    const bool notNull = contains(column.constraint, "NOT NULL");
    const SqlValue* value = findColumn(row, column.name);
    const char* message = nullptr;
    // A carried null is refused on updates too, even where the column has a default, since a
    // default only fills a column that is left out.
    if (value != nullptr) {
      if (notNull && isNull(*value)) message = kNotNullable;
    } else if (isInsert && notNull && !contains(column.constraint, "DEFAULT")) {
      message = kRequired;
    }
    if (message != nullptr) lines += "\u2022 " + fieldName(column.name) + ": " + message + "\n";
  }
  if (!lines.empty()) {
    throw InvalidDataError("Sorry, " + describe() + " cannot be used for that because: \n" + lines);
  }
}

}  // namespace vellumo
