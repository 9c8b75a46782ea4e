/*
 * Converts property values between stored JSON and the typed variant. Reading parses the text,
 * picks the shape by the type key and checks each member before taking it, so a misfit gives none;
 * writing visits the held kind and builds its shape. The two DateValue factories keep absolute and
 * relative dates apart, and both the decoder and the encoder rely on that split.
 */
#include "model/properties/property_value.h"

#include <algorithm>

#include "model/properties/json_reading.h"
#include "json/stored_json.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;
using json_reading::member;
using json_reading::textMember;

std::optional<PropertyValue> decodeDate(const ordered_json& json) {
  if (!json.is_object()) return std::nullopt;
  // A "today" wins over any start or end in the same object; a "rel" with other text is ignored
  // and the absolute form is tried.
  if (textMember(json, "rel") == "today") return DateValue::today();
  const auto startText = textMember(json, "s");
  if (!startText) return std::nullopt;
  const bool hasTime = json_reading::isTrue(json, "t");
  const auto start = DateText::parse(*startText, hasTime);
  if (!start) return std::nullopt;
  std::optional<DateText::Instant> end;
  // An end that is absent or does not parse leaves a date with only a start, while a bad start has
  // already rejected the whole value. Both are read with the same hasTime.
  if (const auto endText = textMember(json, "e")) end = DateText::parse(*endText, hasTime);
  return DateValue::absolute(*start, end, hasTime);
}

}  // namespace

MultiSelectValue::MultiSelectValue(const std::vector<std::string>& optionUids) {
  for (const auto& uid : optionUids) {
    // The search keeps first occurrences in order, so b, a, b becomes b, a. Order still counts in
    // equality: a, b and b, a are different values.
    if (std::find(optionUids_.begin(), optionUids_.end(), uid) == optionUids_.end()) optionUids_.push_back(uid);
  }
}

DateValue DateValue::absolute(Instant start, std::optional<Instant> end, bool hasTime) {
  DateValue value;
  value.start_ = start;
  value.end_ = end;
  value.hasTime_ = hasTime;
  return value;
}

DateValue DateValue::today() {
  DateValue value;
  value.relativeToday_ = true;
  return value;
}

std::optional<PropertyValue> PropertyValue::decode(std::string_view typeKey, const ordered_json& json) {
  if (typeKey == "text") {
    if (!json.is_array()) return std::nullopt;
    return TextValue{BlockText::fromJson(json)};
  }
  if (typeKey == "number") {
    const auto* n = member(json, "n");
    if (!n || !n->is_number()) return std::nullopt;
    // An integer literal fits too: {"n": 3} is read as 3.0 and from then on written as 3.0.
    return NumberValue{n->get<double>()};
  }
  if (typeKey == "select" || typeKey == "status") {
    auto uid = textMember(json, "o");
    if (!uid) return std::nullopt;
    if (typeKey == "select") return SelectValue{std::move(*uid)};
    return StatusValue{std::move(*uid)};
  }
  if (typeKey == "multi_select") {
    const auto* list = member(json, "o");
    if (!list || !list->is_array()) return std::nullopt;
    std::vector<std::string> uids;
    for (const auto& element : *list) {
      // Elements that are not strings are skipped, so ["a", 5, "b"] gives a and b. An empty list
      // is still a value, one with no options.
      if (element.is_string()) uids.push_back(element.get<std::string>());
    }
    return MultiSelectValue(uids);
  }
  if (typeKey == "date") return decodeDate(json);
  if (typeKey == "checkbox") {
    const auto* c = member(json, "c");
    if (!c || !c->is_boolean()) return std::nullopt;
    return CheckboxValue{c->get<bool>()};
  }
  if (typeKey == "url") {
    auto url = textMember(json, "u");
    if (!url) return std::nullopt;
    return UrlValue{std::move(*url)};
  }
  // Reached by relation, created_time and edited_time as well as by unknown keys.
  return std::nullopt;
}

std::optional<PropertyValue> PropertyValue::tryParse(std::string_view typeKey, std::string_view jsonText) {
  const auto json = StoredJson::read(jsonText);
  if (json.is_discarded()) return std::nullopt;
  return decode(typeKey, json);
}

ordered_json PropertyValue::toJson() const {
  struct Encoder {
    ordered_json operator()(const TextValue& v) const { return v.runs.toJsonList(); }
    ordered_json operator()(const NumberValue& v) const { return {{"n", v.n}}; }
    ordered_json operator()(const SelectValue& v) const { return {{"o", v.optionUid}}; }
    ordered_json operator()(const StatusValue& v) const { return {{"o", v.optionUid}}; }
    ordered_json operator()(const MultiSelectValue& v) const { return {{"o", v.optionUids()}}; }
    ordered_json operator()(const DateValue& v) const {
      // A date without a start is written as today too, which guarantees that the dereference of
      // start below has a value.
      if (v.relativeToday() || !v.start()) return {{"rel", "today"}};
      ordered_json json = {{"s", DateText::format(*v.start(), v.hasTime())}};
      if (v.end()) json["e"] = DateText::format(*v.end(), v.hasTime());
      if (v.hasTime()) json["t"] = true;
      return json;
    }
    ordered_json operator()(const CheckboxValue& v) const { return {{"c", v.checked}}; }
    ordered_json operator()(const UrlValue& v) const { return {{"u", v.url}}; }
    ordered_json operator()(const RelationValue& v) const {
      ordered_json uids = ordered_json::array();
      for (const auto& page : v.pages) uids.push_back(page.uid);
      return {{"p", std::move(uids)}};
    }
  };
  return std::visit(Encoder{}, kind_);
}

std::string PropertyValue::toJsonText() const {
  // An indent of -1 puts everything on one line. The replace handler writes U+FFFD for invalid
  // UTF-8, where the default handler would throw.
  return toJson().dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace vellumo
