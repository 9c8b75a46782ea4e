// SqlValue and SqlRow: what travels between the statement layer and the stores.
//
// A value keeps the storage class SQLite reported for it, so the row mapping
// can apply the schema's conversion rules (a stored number read as TEXT gives
// its decimal text, a stored real read as INTEGER is truncated, ...).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vellumo {

using SqlNull = std::monostate;
using SqlValue = std::variant<SqlNull, std::int64_t, double, std::string>;
using SqlArgs = std::vector<SqlValue>;

inline bool isNull(const SqlValue& value) { return std::holds_alternative<SqlNull>(value); }

// Optional values bind as NULL when absent.
template <typename T>
SqlValue sqlValue(const std::optional<T>& value) {
  return value ? SqlValue(*value) : SqlValue(SqlNull{});
}

// One result row, its values addressed by column name. Rows of one result
// share their column names.
class SqlRow {
 public:
  // `uniqueNames`: no name repeats (the statement checks once per result);
  // lookups then trust a hint without looking for an earlier copy.
  SqlRow(std::shared_ptr<const std::vector<std::string>> names, std::vector<SqlValue> values, bool uniqueNames = false)
      : names_(std::move(names)), values_(std::move(values)), uniqueNames_(uniqueNames) {}

  // The value of the column named `name`, or nullptr when the row has no such
  // column. When names repeat, the first one wins.
  const SqlValue* find(std::string_view name) const;
  // As find(), trying column `hint` first; `hint` then names the column
  // after the one found. Reading a row's columns in their own order finds
  // each at the first try instead of comparing it with every name before.
  const SqlValue* find(std::string_view name, std::size_t& hint) const;
  // The same for a row whose values the caller may take over.
  SqlValue* find(std::string_view name, std::size_t& hint) {
    return const_cast<SqlValue*>(std::as_const(*this).find(name, hint));
  }
  // The value of column `index` (0-based). Precondition: index < size().
  const SqlValue& at(std::size_t index) const { return values_[index]; }
  std::size_t size() const { return values_.size(); }
  const std::vector<std::string>& names() const { return *names_; }

  // Conversions of one column by name; throw std::out_of_range when the
  // column is missing and std::runtime_error when it is NULL.
  std::int64_t integer(std::string_view name) const;
  std::string text(std::string_view name) const;
  std::optional<std::string> optionalText(std::string_view name) const;

 private:
  // Refills a row in place while it reads a result row by row.
  friend class SqliteStatement;

  std::shared_ptr<const std::vector<std::string>> names_;
  std::vector<SqlValue> values_;
  bool uniqueNames_ = false;
};

using SqlRows = std::vector<SqlRow>;

// The conversions the schema's row mapping applies, by storage class wanted.
// The number conversions throw std::invalid_argument for a text that is not
// a number and std::out_of_range for a real beyond the integer range.
std::string sqlToText(const SqlValue& value);
std::int64_t sqlToInteger(const SqlValue& value);
double sqlToReal(const SqlValue& value);

}  // namespace vellumo
