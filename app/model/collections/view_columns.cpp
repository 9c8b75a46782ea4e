/*
 * Merges a view's saved column settings with the collection's current properties on each call and
 * keeps no state in between. The read path goes through resolve(), which visibleProperties() then
 * filters; the write path goes through editing(), which builds the list that setVisible() puts
 * into the config.
 */
#include "model/collections/view_columns.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

namespace vellumo {

std::vector<ResolvedColumn> ViewColumns::resolve(const CollectionViewConfig& config,
                                                 const std::vector<PropertyDef>& properties) {
  std::map<std::string_view, const PropertyDef*> byUid;
  for (const PropertyDef& property : properties) byUid.emplace(property.uid, &property);
  std::set<std::string_view> used;
  std::vector<ResolvedColumn> columns;
  columns.reserve(properties.size());
  for (const ViewColumn& setting : config.columns) {
    const auto found = byUid.find(setting.uid);
    // The first setting of a uid wins. With properties a, b and saved settings b, x, b, this loop
    // yields b alone and the next one appends a.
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
  // The loop keeps the returned list alive until it ends, so properties can be moved out of it.
  for (ResolvedColumn& column : resolve(config, properties)) {
    if (column.setting.visible) visible.push_back(std::move(column.property));
  }
  return visible;
}

std::vector<ViewColumn> ViewColumns::editing(const CollectionViewConfig& config,
                                             const std::vector<PropertyDef>& properties, const std::string& uid,
                                             const std::function<void(ViewColumn&)>& edit) {
  std::vector<ViewColumn> columns;
  // The title is looked up on its own because the live test below drops any uid that is not in
  // `properties`.
  const auto title = std::find_if(config.columns.begin(), config.columns.end(),
                                  [](const ViewColumn& column) { return column.uid == "title"; });
  if (title != config.columns.end()) columns.push_back(*title);
  else if (uid == "title") columns.push_back(ViewColumn{"title", true, std::nullopt});
  // front() exists here: for "title" one of the two branches above has pushed an entry.
  if (uid == "title") edit(columns.front());
  std::set<std::string> seen;
  const auto add = [&](ViewColumn column) {
    if (!seen.insert(column.uid).second) return;
    if (column.uid == uid) edit(column);
    columns.push_back(std::move(column));
  };
  for (const auto& column : config.columns) {
    const bool live = std::any_of(properties.begin(), properties.end(),
                                  [&](const PropertyDef& p) { return p.uid == column.uid; });
    if (live) add(column);
  }
  // A property without a saved setting gets its default here and passes through `edit` too, so a
  // newly added column can be hidden.
  for (const auto& property : properties) add(ViewColumn{property.uid, true, std::nullopt});
  return columns;
}

CollectionViewConfig ViewColumns::setVisible(CollectionViewConfig config, const std::vector<PropertyDef>& properties,
                                             const std::string& uid, bool visible) {
  config.columns = editing(config, properties, uid, [visible](ViewColumn& column) { column.visible = visible; });
  return config;
}

}  // namespace vellumo
