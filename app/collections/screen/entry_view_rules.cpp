/*
 * Adapts the collection model's column, row and text functions to the three callbacks that the
 * views call, and works out column widths. The row callback flattens groups and entries into one
 * list of pointers, while the text callback passes the caller's words on as labels. Column width
 * stands apart and needs just the view's config and a type.
 */
#include "collections/screen/entry_view_rules.h"

#include <algorithm>
#include <variant>

#include "collections/cell_text.h"
#include "model/collections/display_rows.h"
#include "model/collections/view_columns.h"

namespace vellumo {

EntryViewRules EntryViewRules::standard() {
  EntryViewRules rules;
  rules.visibleProperties = [](const CollectionViewConfig& config, const std::vector<PropertyDef>& properties) {
    return ViewColumns::visibleProperties(config, properties);
  };
  rules.rows = [](const std::vector<ViewEntry>& entries, const std::optional<std::vector<EntryGroup>>& groups,
                  const std::set<std::string>& collapsed) {
    // The row builder gets a set with a transparent comparator, which is a different type, so the
    // keys are copied.
    const std::set<std::string, std::less<>> folded(collapsed.begin(), collapsed.end());
    std::vector<ShownRow> shown;
    for (const DisplayRow& row : DisplayRows::build(entries, groups, folded)) {
      if (const auto* header = std::get_if<GroupHeaderRow>(&row)) {
        // The null entry is what marks this row as a header.
        shown.push_back({header->group, nullptr, header->collapsed});
      } else {
        const auto& entry = std::get<EntryRow>(row);
        shown.push_back({entry.group, entry.entry, false});
      }
    }
    return shown;
  };
  rules.valueText = [](const PropertyDef& property, const std::optional<PropertyValue>& value,
                       const CollectionSchema& schema, const ViewEntry& entry, const std::string& locale,
                       const ValueWords& words) {
    // A checkbox without a value is drawn, and read out, as unchecked.
    if (!value && property.propertyType() == PropertyType::checkbox) return words.unchecked;
    const CellTextLabels labels{words.today, words.checked, words.unchecked, words.untitled};
    // A value that yields no text becomes an empty string.
    return CellText::format(property, value, schema, entry.createdAt, entry.editedAt, locale, labels)
        .value_or(std::string());
  };
  return rules;
}

double columnWidth(const CollectionViewConfig& config, const std::string& columnUid, std::optional<PropertyType> type) {
  for (const auto& column : config.columns) {
    // A saved 50 gives 80 and a saved 240 stays; a column without a saved width goes on to its
    // type's default.
    if (column.uid == columnUid && column.width) return std::max(*column.width, 80.0);
  }
  // Must come before the switch, which reads the type.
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
