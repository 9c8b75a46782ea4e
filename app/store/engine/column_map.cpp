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
const SqlValue* lookup(const SqlRow& row, const std::string& key) {
  const SqlValue* value = row.find(key);
  return value && !isNull(*value) ? value : nullptr;
}
const SqlValue& requireValue(const SqlRow& row, const std::string& key) {
  const SqlValue* value = lookup(row, key);
  if (!value) throw NullValueError(key);
  return *value;
}
}  // namespace

template <>
Text read<Text>(const SqlRow& row, const std::string& key) {
  return sqlToText(requireValue(row, key));
}
template <>
Integer read<Integer>(const SqlRow& row, const std::string& key) {
  return sqlToInteger(requireValue(row, key));
}
template <>
Real read<Real>(const SqlRow& row, const std::string& key) {
  return sqlToReal(requireValue(row, key));
}
template <>
OptText read<OptText>(const SqlRow& row, const std::string& key) {
  const SqlValue* value = lookup(row, key);
  return value ? OptText(sqlToText(*value)) : std::nullopt;
}
template <>
OptInteger read<OptInteger>(const SqlRow& row, const std::string& key) {
  const SqlValue* value = lookup(row, key);
  return value ? OptInteger(sqlToInteger(*value)) : std::nullopt;
}
template <>
OptReal read<OptReal>(const SqlRow& row, const std::string& key) {
  const SqlValue* value = lookup(row, key);
  return value ? OptReal(sqlToReal(*value)) : std::nullopt;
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
