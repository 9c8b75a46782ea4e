/*
 * Converts a property's values when its type changes, giving none where a value has no counterpart
 * in the new type. The constructor indexes the existing options, and convert() picks a path by the
 * kind of the old value and the new type. Text that becomes a select is matched to an option by
 * its folded name, and unmatched text adds a new option to a list shared by later calls. One
 * object should therefore convert all the values of a property, so that equal texts meet in one
 * option.
 */
#include "model/collections/value_conversion.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "model/blocks/inline_content.h"
#include "model/search_text/search_text.h"

namespace vellumo {
namespace {

std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

std::optional<double> strictNumber(const std::string& text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // std::from_chars does not accept a leading plus sign.
  if (begin != end && *begin == '+') ++begin;
  double n = 0;
  const auto [last, error] = std::from_chars(begin, end, n);
  // The whole text must be used up, so "12 kg" is no number. std::from_chars also reads "inf" and
  // "nan", which the last test turns away.
  if (begin == end || error != std::errc() || last != end || !std::isfinite(n)) return std::nullopt;
  return n;
}

PropertyValue textValue(const std::string& plain) { return TextValue{InlineContent::fromText(plain)}; }

}  // namespace

ValueConversion::ValueConversion(const std::vector<PropertyOption>& options) {
  for (const PropertyOption& option : options) {
    nameById_.insert_or_assign(option.uid, option.name);
    // Deleted options keep their names for conversion to text but are not matched by text. Of two
    // live options whose names fold alike, the later one wins.
    if (!option.deletedAt) uidByFoldedName_.insert_or_assign(SearchText::normalize(trimmed(option.name)), option.uid);
  }
}

std::string ValueConversion::numberText(double n) {
  if (n == 0) n = 0;  // no "-0"
  // Room for the largest double written out in full, which has 309 digits and perhaps a sign.
  char buffer[400];
  // Whole numbers are written in fixed form, as the shortest form would turn 100000 into "1e+05".
  // Others get the shortest text that reads back as the same double.
  const bool whole = std::isfinite(n) && n == std::round(n);
  const auto [last, error] = whole ? std::to_chars(buffer, buffer + sizeof buffer, n, std::chars_format::fixed)
                                   : std::to_chars(buffer, buffer + sizeof buffer, n);
  return error == std::errc() ? std::string(buffer, last) : std::string();
}

std::optional<double> ValueConversion::parseNumberText(const std::string& text) {
  std::string digits = trimmed(text);
  std::erase(digits, ' ');
  if (const auto n = strictNumber(digits)) return n;
  // The comma is tried as a decimal point only after the text failed as it stood: "1 234,5"
  // becomes "1234,5", fails, and then reads as 1234.5. "1,234.5" ends up with two points and gives
  // none.
  std::replace(digits.begin(), digits.end(), ',', '.');
  return strictNumber(digits);
}

std::string ValueConversion::optionKeyForText(const std::string& text) {
  const std::string folded = SearchText::normalize(text);
  if (const auto found = uidByFoldedName_.find(folded); found != uidByFoldedName_.end()) return found->second;
  // The key is a placeholder numbered by the options added so far, so the first ends in 0. It is
  // recorded under the folded name below, so the next equal text gets the same key, and the option
  // keeps the spelling seen first.
  std::string key = std::string(kNewOptionPrefix) + std::to_string(newOptions_.size());
  newOptions_.push_back({key, text});
  uidByFoldedName_.emplace(folded, key);
  return key;
}

std::optional<std::string> ValueConversion::namesOf(const std::vector<std::string>& uids) const {
  std::optional<std::string> names;
  for (const std::string& uid : uids) {
    const auto found = nameById_.find(uid);
    // Unknown uids are skipped, and the result stays none if no uid is known, so the caller can
    // tell that from an empty name.
    if (found == nameById_.end()) continue;
    names = names ? *names + ", " + found->second : found->second;
  }
  return names;
}

std::optional<PropertyValue> ValueConversion::convert(const PropertyValue& value, PropertyType newType) {
  const PropertyType::Value to = newType.value();
  if (const auto* text = value.as<TextValue>()) {
    const std::string plain = InlineContent::toPlainText(text->runs);
    if (to == PropertyType::number) {
      const auto n = parseNumberText(plain);
      return n ? std::optional<PropertyValue>(NumberValue{*n}) : std::nullopt;
    }
    if (to == PropertyType::url || to == PropertyType::select) {
      const std::string cut = trimmed(plain);
      if (cut.empty()) return std::nullopt;
      if (to == PropertyType::url) return UrlValue{cut};
      return SelectValue{optionKeyForText(cut)};
    }
    if (to == PropertyType::multiSelect) {
      std::vector<std::string> keys;
      for (const QString& part : QString::fromStdString(plain).split(QLatin1Char(','))) {
        const std::string cut = part.trimmed().toStdString();
        // Empty parts are dropped: "a, ,b" gives two options, and a text of commas alone gives
        // none.
        if (!cut.empty()) keys.push_back(optionKeyForText(cut));
      }
      if (keys.empty()) return std::nullopt;
      return MultiSelectValue(keys);
    }
    return std::nullopt;
  }
  if (const auto* number = value.as<NumberValue>()) {
    if (to == PropertyType::text) return textValue(numberText(number->n));
    // Only 0 and 1 have a checkbox meaning; 2 or 0.5 gives none rather than a guess.
    if (to == PropertyType::checkbox && (number->n == 0 || number->n == 1)) return CheckboxValue{number->n == 1};
    return std::nullopt;
  }
  if (const auto* url = value.as<UrlValue>()) {
    return to == PropertyType::text ? std::optional<PropertyValue>(textValue(url->url)) : std::nullopt;
  }
  if (const auto* checkbox = value.as<CheckboxValue>()) {
    if (to == PropertyType::number) return NumberValue{checkbox->checked ? 1.0 : 0.0};
    return std::nullopt;
  }
  const std::string* optionUid = nullptr;
  if (const auto* select = value.as<SelectValue>()) {
    // The uid carries over without a lookup. A status has no such path and converts to text only.
    if (to == PropertyType::multiSelect) return MultiSelectValue({select->optionUid});
    optionUid = &select->optionUid;
  } else if (const auto* status = value.as<StatusValue>()) {
    optionUid = &status->optionUid;
  }
  if (optionUid) {
    if (to != PropertyType::text) return std::nullopt;
    const auto name = namesOf({*optionUid});
    return name ? std::optional<PropertyValue>(textValue(*name)) : std::nullopt;
  }
  if (const auto* multi = value.as<MultiSelectValue>()) {
    if (to == PropertyType::select) {
      // Several options are not cut down to one; the conversion gives none instead.
      if (multi->optionUids().size() != 1) return std::nullopt;
      return SelectValue{multi->optionUids().front()};
    }
    if (to != PropertyType::text) return std::nullopt;
    const auto names = namesOf(multi->optionUids());
    return names ? std::optional<PropertyValue>(textValue(*names)) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vellumo
