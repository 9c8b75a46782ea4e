#include "collections/screen/entry_view_rules.h"

#include <algorithm>

#include "collections/date_text.h"
#include "editor/inline_content.h"
#include "l10n/decimal_numbers.h"

namespace vellumo {
namespace {

std::vector<PropertyDef> basicVisible(const CollectionViewConfig& config, const std::vector<PropertyDef>& properties) {
  std::set<std::string> used;
  std::vector<PropertyDef> out;
  for (const auto& column : config.columns) {
    const auto found = std::find_if(properties.begin(), properties.end(),
                                    [&](const PropertyDef& p) { return p.uid == column.uid; });
    if (found == properties.end() || !used.insert(column.uid).second) continue;
    if (column.visible) out.push_back(*found);
  }
  for (const auto& property : properties) {
    if (used.insert(property.uid).second) out.push_back(property);
  }
  return out;
}

std::vector<ShownRow> basicRows(const std::vector<ViewEntry>& entries, const std::optional<std::vector<EntryGroup>>& groups,
                                const std::set<std::string>& collapsed) {
  std::vector<ShownRow> rows;
  if (!groups) {
    rows.reserve(entries.size());
    for (const auto& entry : entries) rows.push_back(ShownRow{nullptr, &entry, false});
    return rows;
  }
  for (const auto& group : *groups) {
    const bool folded = collapsed.count(group.key) > 0;
    rows.push_back(ShownRow{&group, nullptr, folded});
    if (folded) continue;
    for (const auto& entry : group.entries) rows.push_back(ShownRow{&group, &entry, false});
  }
  return rows;
}

std::string optionName(const CollectionSchema& schema, const std::string& uid) {
  const PropertyOption* option = schema.optionByUid(uid);
  return option ? option->name : std::string();
}

std::string dayOf(DateText::Instant instant, bool hasTime) { return DateText::format(instant, hasTime); }

std::string basicText(const PropertyDef& property, const std::optional<PropertyValue>& value,
                      const CollectionSchema& schema, const ViewEntry& entry, const std::string& locale,
                      const ValueWords& words) {
  const auto type = property.propertyType().value();
  if (type == PropertyType::createdTime || type == PropertyType::editedTime) {
    const auto at = type == PropertyType::createdTime ? entry.createdAt : entry.editedAt;
    return DateText::format(std::chrono::time_point_cast<std::chrono::microseconds>(at), true);
  }
  if (!value) return type == PropertyType::checkbox ? words.unchecked : std::string();
  if (const auto* text = value->as<TextValue>()) return InlineContent::toPlainText(text->runs);
  if (const auto* number = value->as<NumberValue>()) {
    return DecimalNumbers::format(number->n, 6, locale).toStdString();
  }
  if (const auto* select = value->as<SelectValue>()) return optionName(schema, select->optionUid);
  if (const auto* status = value->as<StatusValue>()) return optionName(schema, status->optionUid);
  if (const auto* multi = value->as<MultiSelectValue>()) {
    std::string out;
    for (const auto& uid : multi->optionUids()) {
      const std::string name = optionName(schema, uid);
      if (name.empty()) continue;
      if (!out.empty()) out += ", ";
      out += name;
    }
    return out;
  }
  if (const auto* checkbox = value->as<CheckboxValue>()) return checkbox->checked ? words.checked : words.unchecked;
  if (const auto* url = value->as<UrlValue>()) return url->url;
  if (const auto* date = value->as<DateValue>()) {
    if (date->relativeToday()) return words.today;
    if (!date->start()) return {};
    std::string out = dayOf(*date->start(), date->hasTime());
    if (date->end()) out += " \u2192 " + dayOf(*date->end(), date->hasTime());
    return out;
  }
  if (const auto* relation = value->as<RelationValue>()) {
    std::string out;
    for (const auto& page : relation->pages) {
      if (!out.empty()) out += ", ";
      out += page.title.empty() ? words.untitled : page.title;
    }
    return out;
  }
  return {};
}

}  // namespace

EntryViewRules EntryViewRules::basic() { return EntryViewRules{basicVisible, basicRows, basicText}; }

double columnWidth(const CollectionViewConfig& config, const std::string& columnUid, std::optional<PropertyType> type) {
  for (const auto& column : config.columns) {
    if (column.uid == columnUid && column.width) return std::max(*column.width, 80.0);
  }
  if (!type) return 200;
  switch (type->value()) {
    case PropertyType::checkbox: return 96;
    case PropertyType::number: return 128;
    case PropertyType::select:
    case PropertyType::status: return 160;
    case PropertyType::date:
    case PropertyType::createdTime:
    case PropertyType::editedTime: return 176;
    default: return 200;
  }
}

}  // namespace vellumo
