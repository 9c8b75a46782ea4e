/*
 * Finds the columns of a result row by name and converts stored values to text, integer or real.
 * The named getters go through find() and then the free conversion functions, so a missing column
 * and a NULL one fail with different exceptions before any conversion. Called directly, the
 * conversions accept NULL and give an empty text or zero.
 */
#include "store/engine/sql_value.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace vellumo {

const SqlValue* SqlRow::find(std::string_view name) const {
  for (std::size_t i = 0; i < names_->size(); ++i) {
    if ((*names_)[i] == name) return &values_[i];
  }
  return nullptr;
}

// With unique names and a hint starting at 0, reading a, b, c in order matches at 0, 1 and 2 and
// leaves the hint at 3. A name that is not found leaves the hint as it was.
const SqlValue* SqlRow::find(std::string_view name, std::size_t& hint) const {
  const std::vector<std::string>& names = *names_;
  // With repeated names the first one wins, which only a full search knows.
  if (uniqueNames_ && hint < names.size() && names[hint] == name) return &values_[hint++];
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) {
      hint = i + 1;
      return &values_[i];
    }
  }
  return nullptr;
}

namespace {
const SqlValue& required(const SqlRow& row, std::string_view name) {
  const SqlValue* value = row.find(name);
  if (!value) throw std::out_of_range("no column " + std::string(name));
  if (isNull(*value)) throw std::runtime_error("column " + std::string(name) + " is null");
  return *value;
}
}  // namespace

std::int64_t SqlRow::integer(std::string_view name) const { return sqlToInteger(required(*this, name)); }

std::string SqlRow::text(std::string_view name) const { return sqlToText(required(*this, name)); }

std::optional<std::string> SqlRow::optionalText(std::string_view name) const {
  const SqlValue* value = find(name);
  if (!value) throw std::out_of_range("no column " + std::string(name));
  if (isNull(*value)) return std::nullopt;
  return sqlToText(*value);
}

std::string sqlToText(const SqlValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
  // The shortest text that reads back as the same double, as SQLite prints it.
  if (const auto* real = std::get_if<double>(&value)) return nlohmann::json(*real).dump();
  return {};
}

std::int64_t sqlToInteger(const SqlValue& value) {
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return *integer;
  if (const auto* real = std::get_if<double>(&value)) {
    // Casting a real outside the integer range (or NaN) is undefined.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    const double whole = std::trunc(*real);
    // The negated form also catches NaN, which fails both comparisons. -2^63 is accepted and 2^63
    // refused, since the largest integer is one less; -2.7 has already become -2.
    if (!(whole >= -kLimit && whole < kLimit)) throw std::out_of_range("real beyond the integer range");
    return static_cast<std::int64_t>(whole);
  }
  if (const auto* text = std::get_if<std::string>(&value)) {
    std::int64_t parsed = 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    // from_chars accepts a leading minus but no plus, so one plus is stepped over.
    if (begin != end && *begin == '+') ++begin;
    const auto result = std::from_chars(begin, end, parsed);
    // The whole text must be used up: 12.5 stops at the point and throws, as do an empty text and
    // a number that does not fit 64 bits.
    if (result.ec != std::errc() || result.ptr != end) {
      throw std::invalid_argument("not a decimal integer: " + *text);
    }
    return parsed;
  }
  return 0;
}

double sqlToReal(const SqlValue& value) {
  if (const auto* real = std::get_if<double>(&value)) return *real;
  if (const auto* integer = std::get_if<std::int64_t>(&value)) return static_cast<double>(*integer);
  if (const auto* text = std::get_if<std::string>(&value)) return std::stod(*text);
  return 0;
}

}  // namespace vellumo
