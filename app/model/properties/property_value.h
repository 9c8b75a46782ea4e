// PropertyValue: the decoded value of one property of one collection entry,
// and its stored JSON form (the property_values.value column).
//
// Stored shapes, by kind: text: the block-text list of runs; number
// {"n": 3.0} (always a floating-point literal); select and status {"o":
// uid}; multi-select {"o": [uids]}; date {"rel": "today"} or {"s": start,
// "e": end, "t": true} (keys in that order, "e" only with an end, "t" only
// when true); checkbox {"c": bool}; url {"u": text}; relation {"p":
// [uids]}, which is never stored in property_values and never decoded.
//
// Decoding never fails: a wrong shape gives no value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/properties/date_text.h"
#include "model/properties/linked_page.h"
#include "model/blocks/block_text.h"

namespace vellumo {

struct TextValue {
  BlockText runs;
  friend bool operator==(const TextValue&, const TextValue&) = default;
};

struct NumberValue {
  double n = 0;
  friend bool operator==(const NumberValue&, const NumberValue&) = default;
};

struct SelectValue {
  std::string optionUid;
  friend bool operator==(const SelectValue&, const SelectValue&) = default;
};

struct StatusValue {
  std::string optionUid;
  friend bool operator==(const StatusValue&, const StatusValue&) = default;
};

// Option uids without repeats, each at its first occurrence.
class MultiSelectValue {
 public:
  explicit MultiSelectValue(const std::vector<std::string>& optionUids);
  const std::vector<std::string>& optionUids() const { return optionUids_; }
  friend bool operator==(const MultiSelectValue&, const MultiSelectValue&) = default;

 private:
  std::vector<std::string> optionUids_;
};

// Either an absolute date (a start, an optional end, and whether the time of
// day matters; a date-only value holds UTC midnight of its day) or the
// relative "today", which has no fixed day.
class DateValue {
 public:
  using Instant = DateText::Instant;
  static DateValue absolute(Instant start, std::optional<Instant> end = std::nullopt, bool hasTime = false);
  static DateValue today();

  const std::optional<Instant>& start() const { return start_; }
  const std::optional<Instant>& end() const { return end_; }
  bool hasTime() const { return hasTime_; }
  bool relativeToday() const { return relativeToday_; }
  friend bool operator==(const DateValue&, const DateValue&) = default;

 private:
  DateValue() = default;
  std::optional<Instant> start_;
  std::optional<Instant> end_;
  bool hasTime_ = false;
  bool relativeToday_ = false;
};

struct CheckboxValue {
  bool checked = false;
  friend bool operator==(const CheckboxValue&, const CheckboxValue&) = default;
};

struct UrlValue {
  std::string url;
  friend bool operator==(const UrlValue&, const UrlValue&) = default;
};

struct RelationValue {
  std::vector<LinkedPage> pages;  // in link order
  friend bool operator==(const RelationValue&, const RelationValue&) = default;
};

class PropertyValue {
 public:
  using Kind = std::variant<TextValue, NumberValue, SelectValue, MultiSelectValue, StatusValue, DateValue,
                            CheckboxValue, UrlValue, RelationValue>;

  template <typename T>
    requires(!std::is_same_v<std::decay_t<T>, PropertyValue> && std::is_constructible_v<Kind, T>)
  PropertyValue(T value) : kind_(std::move(value)) {}  // NOLINT: every kind is a value

  const Kind& kind() const { return kind_; }
  template <typename T>
  const T* as() const {
    return std::get_if<T>(&kind_);
  }

  // The value stored under the type key `typeKey` (the properties.type
  // text) as the decoded JSON `json`, or none when the shape does not fit.
  static std::optional<PropertyValue> decode(std::string_view typeKey, const nlohmann::ordered_json& json);
  // Parses `jsonText` and decodes it; text that is not JSON (and the stored
  // "null" of a row that keeps only a legacy value) gives none.
  static std::optional<PropertyValue> tryParse(std::string_view typeKey, std::string_view jsonText);

  nlohmann::ordered_json toJson() const;
  // The compact JSON text that the store writes.
  std::string toJsonText() const;

  friend bool operator==(const PropertyValue&, const PropertyValue&) = default;

 private:
  Kind kind_;
};

}  // namespace vellumo
