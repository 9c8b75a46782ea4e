// EntryViewRules: what the entry table and list ask of the collection
// model: the properties a view shows, the flat rows of a query result, and
// the text of a value. The views take them as functions, so the screen
// decides which rules they follow; standard() gives the collection model's.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/collections/collection_schema.h"
#include "model/collections/collection_view_config.h"
#include "model/collections/entry_groups.h"
#include "model/collections/property_def.h"
#include "model/properties/property_value.h"
#include "model/collections/view_entry.h"

namespace vellumo {

// One row of a table or list: a group's header (entry null) or an entry
// (with its group's key when the view is grouped). Points into the result
// it was built from.
struct ShownRow {
  const EntryGroup* group = nullptr;  // the header's group, or the entry's
  const ViewEntry* entry = nullptr;
  bool collapsed = false;  // headers only

  bool isHeader() const { return entry == nullptr; }
  std::optional<std::string> groupKey() const { return group ? std::optional<std::string>(group->key) : std::nullopt; }
};

// The localized words a value's text may need.
struct ValueWords {
  std::string checked = "Checked", unchecked = "Unchecked", today = "Today", untitled = "Untitled";
};

struct EntryViewRules {
  std::function<std::vector<PropertyDef>(const CollectionViewConfig&, const std::vector<PropertyDef>&)>
      visibleProperties;
  std::function<std::vector<ShownRow>(const std::vector<ViewEntry>&, const std::optional<std::vector<EntryGroup>>&,
                                      const std::set<std::string>& collapsed)>
      rows;
  std::function<std::string(const PropertyDef&, const std::optional<PropertyValue>&, const CollectionSchema&,
                            const ViewEntry&, const std::string& locale, const ValueWords&)>
      valueText;

  // The collection model's own rules: the view's columns resolved against
  // the live properties, its display rows, and the cell text of every type
  // in the locale's number and date formats.
  static EntryViewRules standard();
};

// A column's saved width (at least 80) or the default of its type: 200 for
// the title (no type) and text-like types, checkbox 96, number 128, select
// and status 160, dates and times 176.
double columnWidth(const CollectionViewConfig& config, const std::string& columnUid,
                   std::optional<PropertyType> type);

}  // namespace vellumo
