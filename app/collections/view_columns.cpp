/*
 * Merges a view's column settings with the collection's properties: configured columns first in
 * their own order, then the remaining properties as visible ones. visibleProperties() filters that
 * result.
 */
#include "collections/view_columns.h"

#include <map>
#include <set>
#include <string_view>

namespace vellumo {

std::vector<ResolvedColumn> ViewColumns::resolve(const CollectionViewConfig& config,
                                                 const std::vector<PropertyDef>& properties) {
  // The keys view the uids inside properties, which must stay unchanged meanwhile. For a repeated
  // uid the first property wins.
  std::map<std::string_view, const PropertyDef*> byUid;
  for (const PropertyDef& property : properties) byUid.emplace(property.uid, &property);
  std::set<std::string_view> used;
  std::vector<ResolvedColumn> columns;
  columns.reserve(properties.size());
  for (const ViewColumn& setting : config.columns) {
    const auto found = byUid.find(setting.uid);
    // Skips settings of unknown properties and repeats. With properties a, b, c and settings c, x,
    // c, a, the result is c, a, b.
    if (found == byUid.end() || !used.insert(found->first).second) continue;
    columns.push_back({*found->second, setting});
  }
  for (const PropertyDef& property : properties) {
    if (!used.insert(property.uid).second) continue;
    columns.push_back({property, ViewColumn{property.uid, true, std::nullopt}});
  }
  return columns;
}

std::vector<PropertyDef> ViewColumns::visibleProperties(const CollectionViewConfig& config,
                                                        const std::vector<PropertyDef>& properties) {
  std::vector<PropertyDef> visible;
  for (ResolvedColumn& column : resolve(config, properties)) {
    if (column.setting.visible) visible.push_back(std::move(column.property));
  }
  return visible;
}

}  // namespace vellumo
