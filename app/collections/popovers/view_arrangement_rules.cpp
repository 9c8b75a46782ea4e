/*
 * Computes new sort lists and groupings from the current ones. The methods that change something
 * return a changed copy and leave storing it to the caller. Groups are addressed by key:
 * groupKeys() turns the schema's options and the saved order into the shown order, and moved()
 * builds on that.
 */
#include "collections/popovers/view_arrangement_rules.h"

#include <algorithm>

#include "model/collections/entry_groups.h"

namespace vellumo {
namespace {

bool sorted(const std::vector<ViewSort>& sorts, const std::string& uid) {
  return std::any_of(sorts.begin(), sorts.end(), [&](const ViewSort& s) { return s.property == uid; });
}

}  // namespace

std::vector<PropertyDef> SortRules::addable(const std::vector<ViewSort>& sorts, const CollectionSchema& schema) {
  std::vector<PropertyDef> out;
  for (const auto& property : schema.properties()) {
    const PropertyType type = property.propertyType();
    if (type == PropertyType::relation || type == PropertyType::unsupported || sorted(sorts, property.uid)) continue;
    out.push_back(property);
  }
  return out;
}

bool SortRules::titleOffered(const std::vector<ViewSort>& sorts) { return !sorted(sorts, "title"); }

// Appends the property as the last sort, ascending. The limit is not checked here: canAdd()
// answers that.
std::vector<ViewSort> SortRules::added(std::vector<ViewSort> sorts, std::string property) {
  sorts.push_back(ViewSort{std::move(property), false});
  return sorts;
}

std::vector<ViewSort> SortRules::flipped(std::vector<ViewSort> sorts, std::size_t index) {
  // An index past the end leaves the list as it is.
  if (index < sorts.size()) sorts[index].descending = !sorts[index].descending;
  return sorts;
}

std::vector<ViewSort> SortRules::removed(std::vector<ViewSort> sorts, std::size_t index) {
  if (index < sorts.size()) sorts.erase(sorts.begin() + std::ptrdiff_t(index));
  return sorts;
}

std::vector<PropertyDef> GroupRules::groupable(const CollectionSchema& schema) {
  std::vector<PropertyDef> out;
  for (const auto& property : schema.properties()) {
    const PropertyType type = property.propertyType();
    if (type == PropertyType::select || type == PropertyType::status || type == PropertyType::checkbox) {
      out.push_back(property);
    }
  }
  return out;
}

std::vector<std::string> GroupRules::groupKeys(const BoardGroupConfig& group, const PropertyDef& property,
                                               const CollectionSchema& schema) {
  std::vector<std::string> options;
  for (const auto& option : schema.optionsOf(property.uid)) options.push_back(option.uid);
  return EntryGroups::keyOrder(group, property, options);
}

BoardGroupConfig GroupRules::chosen(const std::optional<BoardGroupConfig>& current, std::string property) {
  BoardGroupConfig group;
  group.property = std::move(property);
  // The order and hidden keys belong to the old property's groups, so only this flag is carried
  // over.
  group.hideEmpty = current && current->hideEmpty;
  return group;
}

std::optional<BoardGroupConfig> GroupRules::moved(const BoardGroupConfig& group, const PropertyDef& property,
                                                  const CollectionSchema& schema, const std::string& key, int step) {
  std::vector<std::string> keys = groupKeys(group, property, schema);
  const auto at = std::find(keys.begin(), keys.end(), key);
  if (at == keys.end()) return std::nullopt;
  const std::ptrdiff_t index = at - keys.begin();
  // Signed, so that moving the first key by -1 gives -1 and is refused instead of wrapping round.
  // For keys a, b, c, moving b by -1 swaps indexes 1 and 0 and gives b, a, c.
  const std::ptrdiff_t other = index + step;
  if (other < 0 || other >= std::ptrdiff_t(keys.size())) return std::nullopt;
  std::swap(keys[std::size_t(index)], keys[std::size_t(other)]);
  BoardGroupConfig out = group;
  // The whole shown order is saved, including keys the old order did not list.
  out.order = std::move(keys);
  return out;
}

BoardGroupConfig GroupRules::withVisible(BoardGroupConfig group, const std::string& key, bool visible) {
  // Erased first in both cases, so that the key is not listed twice: hiding a in {a, b} gives {b,
  // a}, showing it gives {b}.
  std::erase(group.hidden, key);
  if (!visible) group.hidden.push_back(key);
  return group;
}

}  // namespace vellumo
