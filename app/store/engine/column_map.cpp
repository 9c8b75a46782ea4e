#include "store/engine/column_map.h"

namespace vellumo {

const SqlValue* findColumn(const ColumnMap& map, std::string_view name) {
  for (const auto& [column, value] : map) {
    if (column == name) return &value;
  }
  return nullptr;
}

NullValueError::NullValueError(const std::string& key)
    : std::runtime_error("Null value for a non-nullable column: " + key) {}

namespace row_codec {

namespace {
const SqlValue* lookup(const SqlRow& row, std::string_view key, std::size_t& hint) {
  const SqlValue* value = row.find(key, hint);
  return value && !isNull(*value) ? value : nullptr;
}
// A column the query did not select is a fault of the code, not of the data.
const SqlValue& present(const SqlRow& row, std::string_view key, std::size_t& hint) {
  const SqlValue* value = row.find(key, hint);
  if (!value) throw NullValueError(std::string(key));
  return *value;
}
// `convert(value)`, or `fallback` with `damaged` set when the stored value
// cannot be read as the column's kind.
template <typename T, typename Convert>
T readOr(const SqlValue& value, T fallback, bool& damaged, Convert convert) {
  try {
    return convert(value);
  } catch (const std::exception&) {
    damaged = true;
    return fallback;
  }
}
// A number of a NOT NULL column: 0 when it is NULL or cannot be read.
template <typename T>
T readRequiredNumber(const SqlValue& value, bool& damaged, T (*convert)(const SqlValue&)) {
  if (isNull(value)) {
    damaged = true;
    return 0;
  }
  return readOr<T>(value, 0, damaged, convert);
}
}  // namespace

// A NOT NULL column holding NULL, or a value of the wrong kind, reads as
// the kind's default and marks the row damaged; nullable columns read such
// values as absent.
template <>
Text read<Text>(const SqlRow& row, std::string_view key, bool& damaged, std::size_t& hint) {
  const SqlValue& value = present(row, key, hint);
  if (isNull(value)) {
    damaged = true;
    return {};
  }
  return sqlToText(value);
}
template <>
Integer read<Integer>(const SqlRow& row, std::string_view key, bool& damaged, std::size_t& hint) {
  return readRequiredNumber<Integer>(present(row, key, hint), damaged, sqlToInteger);
}
template <>
Real read<Real>(const SqlRow& row, std::string_view key, bool& damaged, std::size_t& hint) {
  return readRequiredNumber<Real>(present(row, key, hint), damaged, sqlToReal);
}
template <>
OptText read<OptText>(const SqlRow& row, std::string_view key, bool&, std::size_t& hint) {
  const SqlValue* value = lookup(row, key, hint);
  return value ? OptText(sqlToText(*value)) : std::nullopt;
}
template <>
OptInteger read<OptInteger>(const SqlRow& row, std::string_view key, bool& damaged, std::size_t& hint) {
  const SqlValue* value = lookup(row, key, hint);
  if (!value) return std::nullopt;
  return readOr<OptInteger>(*value, std::nullopt, damaged, sqlToInteger);
}
template <>
OptReal read<OptReal>(const SqlRow& row, std::string_view key, bool& damaged, std::size_t& hint) {
  const SqlValue* value = lookup(row, key, hint);
  if (!value) return std::nullopt;
  return readOr<OptReal>(*value, std::nullopt, damaged, sqlToReal);
}

std::string text(const std::string& v) { return v; }
std::string text(std::int64_t v) { return std::to_string(v); }
std::string text(double v) { return sqlToText(SqlValue(v)); }

std::string key(std::optional<std::string_view> prefix, const char* column) {
  if (!prefix) return column;
  std::string out(*prefix);
  out += ".";
  out += column;
  return out;
}

std::string textForm(const char* recordName, const std::vector<std::string>& parts) {
  std::string text = std::string(recordName) + "(";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += ", ";
    text += parts[i];
  }
  return text + ")";
}

}  // namespace row_codec
}  // namespace vellumo
