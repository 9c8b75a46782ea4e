// ColumnMap and the per-kind helpers that row records and companions share.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/engine/sql_value.h"

namespace vellumo {

// Column name → value, in the table's declared column order.
using ColumnMap = std::vector<std::pair<std::string, SqlValue>>;

// The value of `name` in `map`, or nullptr when the map leaves it out.
const SqlValue* findColumn(const ColumnMap& map, std::string_view name);

// A mapped result row lacked a value for a NOT NULL column.
class NullValueError : public std::runtime_error {
 public:
  explicit NullValueError(const std::string& key);
};

namespace row_codec {

// The C++ type of each column kind of row_fields.h.
using Text = std::string;
using OptText = std::optional<std::string>;
using Integer = std::int64_t;
using OptInteger = std::optional<std::int64_t>;
using Real = double;
using OptReal = std::optional<double>;

// Reads column `key` of `row` with the schema's conversion rules. Stored
// data may be damaged (another version, a restored backup, a synced row):
// a NULL in a non-optional kind, or a value that is not of the column's
// kind (a text in a number column, a real beyond the integer range), reads
// as the kind's default ("" or 0; absent for optional kinds) and sets
// `damaged`. Throws NullValueError only when the row has no column `key`.
// `hint` is the column tried first (SqlRow::find); a row record reads its
// columns in order, each right after the last.
template <typename T>
T read(const SqlRow& row, std::string_view key, bool& damaged, std::size_t& hint);

// As read(), but a text moves out of `row` instead of being copied: for a
// row that is read once and then dropped.
template <typename T>
T take(SqlRow& row, std::string_view key, bool& damaged, std::size_t& hint) {
  if constexpr (std::same_as<T, Text> || std::same_as<T, OptText>) {
    std::size_t at = hint;
    if (auto* text = std::get_if<std::string>(row.find(key, at))) {
      hint = at;
      return T(std::move(*text));
    }
  }
  return read<T>(row, key, damaged, hint);
}

inline SqlValue toSql(const std::string& v) { return v; }
inline SqlValue toSql(std::int64_t v) { return v; }
inline SqlValue toSql(double v) { return v; }
template <typename T>
SqlValue toSql(const std::optional<T>& v) {
  return v ? toSql(*v) : SqlValue(SqlNull{});
}

// A row record's column map leaves out null values.
template <typename T>
void addIfSet(ColumnMap& map, const char* column, const T& value) {
  map.emplace_back(column, toSql(value));
}
template <typename T>
void addIfSet(ColumnMap& map, const char* column, const std::optional<T>& value) {
  if (value) map.emplace_back(column, toSql(*value));
}

// The text form of one value: texts as they are, numbers in their shortest
// form (reals keep ".0"), null as "null".
std::string text(const std::string& v);
std::string text(std::int64_t v);
std::string text(double v);
template <typename T>
std::string text(const std::optional<T>& v) {
  return v ? text(*v) : std::string("null");
}

inline nlohmann::ordered_json json(const std::string& v) { return v; }
inline nlohmann::ordered_json json(std::int64_t v) { return v; }
inline nlohmann::ordered_json json(double v) { return v; }
template <typename T>
nlohmann::ordered_json json(const std::optional<T>& v) {
  return v ? json(*v) : nlohmann::ordered_json(nullptr);
}

std::string key(std::optional<std::string_view> prefix, const char* column);

// recordName + "(" + the parts joined by ", " + ")".
std::string textForm(const char* recordName, const std::vector<std::string>& parts);

}  // namespace row_codec
}  // namespace vellumo
