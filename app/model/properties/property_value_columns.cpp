/*
 * Derives the index columns and search text of one value by trying its possible kinds in turn.
 * Texts and option names go through one helper that fills the folded and unfolded forms together;
 * numbers, dates and checkboxes fill numeric columns only. A relation, or a select whose option is
 * not in the map, leaves every column empty.
 */
#include "model/properties/property_value_columns.h"

#include "model/blocks/inline_content.h"
#include "model/search_text/search_text.h"

namespace vellumo {
namespace {

using namespace std::chrono;

// A text indexed by its folded form and kept as it is for search.
PropertyValueColumns textColumns(const std::string& text) {
  PropertyValueColumns columns;
  columns.textValue = SearchText::normalize(std::string_view(text));
  columns.searchText = text;
  return columns;
}

// floor rounds down on both sides of the epoch, so a fraction of a millisecond before 1970 gives
// -1, where truncation would give 0.
double epochMillis(DateText::Instant instant) {
  return static_cast<double>(floor<milliseconds>(instant).time_since_epoch().count());
}

const PropertyOption* findOption(const std::map<std::string, PropertyOption>& options, const std::string& uid) {
  const auto found = options.find(uid);
  return found == options.end() ? nullptr : &found->second;
}

}  // namespace

PropertyValueColumns PropertyValueColumns::of(const PropertyValue& value,
                                              const std::map<std::string, PropertyOption>& optionsByUid) {
  PropertyValueColumns columns;
  if (const auto* text = value.as<TextValue>()) return textColumns(InlineContent::toPlainText(text->runs));
  if (const auto* number = value.as<NumberValue>()) {
    columns.numValue = number->n;
  } else if (const auto* select = value.as<SelectValue>()) {
    if (const auto* option = findOption(optionsByUid, select->optionUid)) return textColumns(option->name);
  } else if (const auto* status = value.as<StatusValue>()) {
    if (const auto* option = findOption(optionsByUid, status->optionUid)) {
      columns = textColumns(option->name);
      // A status fills both sides: an option "Working" in group doing gives its name as text and 1
      // as number.
      if (option->statusGroup) columns.numValue = option->statusGroup->index();
    }
  } else if (const auto* multi = value.as<MultiSelectValue>()) {
    std::optional<std::string> names;
    for (const auto& uid : multi->optionUids()) {
      // Names follow the order of the value's uids. The optional tells "no option found" from a
      // found option with an empty name, and keeps a separator from leading the list.
      if (const auto* option = findOption(optionsByUid, uid)) names = names ? *names + ", " + option->name : option->name;
    }
    if (names) return textColumns(*names);
  } else if (const auto* date = value.as<DateValue>()) {
    if (!date->relativeToday() && date->start()) {
      columns.numValue = epochMillis(*date->start());
      if (date->end()) columns.numValue2 = epochMillis(*date->end());
    }
  } else if (const auto* checkbox = value.as<CheckboxValue>()) {
    columns.numValue = checkbox->checked ? 1.0 : 0.0;
  } else if (const auto* url = value.as<UrlValue>()) {
    return textColumns(url->url);
  }
  return columns;
}

}  // namespace vellumo
