/*
 * Turns a property value into display text by testing the value's kind, one after another. Created
 * and edited times come first because they are read from the entry and need no stored value; a
 * missing value then ends the work before a kind is tested. Dates and numbers go on to their own
 * format classes, options are looked up in the schema by uid, and the labels supply the fixed
 * words.
 */
#include "collections/cell_text.h"

#include <QString>

#include "collections/number_property_format.h"
#include "collections/property_date_format.h"
#include "model/blocks/inline_content.h"

namespace vellumo {
namespace {

bool isBlank(const std::string& text) { return QString::fromStdString(text).trimmed().isEmpty(); }

std::string dateText(const DateValue& date, const std::string& locale, const CellTextLabels& labels) {
  // Tested before the start, so the label wins even if the value also holds a start.
  if (date.relativeToday()) return labels.today;
  if (!date.start()) return {};
  std::string text = PropertyDateFormat::format(*date.start(), date.hasTime(), locale);
  if (date.end()) text += " → " + PropertyDateFormat::format(*date.end(), date.hasTime(), locale);
  return text;
}

std::string optionName(const CollectionSchema& schema, const std::string& uid) {
  // A uid the schema does not know gives the empty text.
  const PropertyOption* option = schema.optionByUid(uid);
  return option ? option->name : std::string();
}

}  // namespace

std::optional<std::string> CellText::format(const PropertyDef& property, const std::optional<PropertyValue>& value,
                                            const CollectionSchema& schema, Time createdAt, Time editedAt,
                                            const std::string& locale, const CellTextLabels& labels) {
  const PropertyType type = property.propertyType();
  if (type == PropertyType::createdTime || type == PropertyType::editedTime) {
    const Time time = type == PropertyType::createdTime ? createdAt : editedAt;
    // The cast from milliseconds to microseconds loses nothing, and `true` asks for the time along
    // with the day.
    return PropertyDateFormat::format(std::chrono::time_point_cast<std::chrono::microseconds>(time), true, locale);
  }
  if (!value) return std::string();
  if (const auto* date = value->as<DateValue>()) return dateText(*date, locale, labels);
  if (const auto* relation = value->as<RelationValue>()) {
    std::string out;
    for (std::size_t i = 0; i < relation->pages.size(); ++i) {
      if (i > 0) out += ", ";
      const std::string& title = relation->pages[i].title;
      // Only the test for blankness trims; a title with other characters is written with its
      // spaces as they are.
      out += isBlank(title) ? labels.untitled : title;
    }
    return out;
  }
  if (const auto* url = value->as<UrlValue>()) return url->url;
  if (const auto* checkbox = value->as<CheckboxValue>()) return checkbox->checked ? labels.checked : labels.unchecked;
  if (const auto* select = value->as<SelectValue>()) return optionName(schema, select->optionUid);
  if (const auto* status = value->as<StatusValue>()) return optionName(schema, status->optionUid);
  if (const auto* multi = value->as<MultiSelectValue>()) {
    std::string out;
    bool first = true;
    for (const std::string& uid : multi->optionUids()) {
      const PropertyOption* option = schema.optionByUid(uid);
      if (!option) continue;
      // A flag decides on the separator, not the loop position, because unknown uids are skipped:
      // for x, a, b with x unknown, the text is the names of a and b with one comma and none in
      // front.
      if (!first) out += ", ";
      out += option->name;
      first = false;
    }
    return out;
  }
  if (const auto* number = value->as<NumberValue>()) {
    return NumberPropertyFormat::format(property.config, locale, number->n);
  }
  if (const auto* text = value->as<TextValue>()) return InlineContent::toPlainText(text->runs);
  return std::nullopt;
}

}  // namespace vellumo
