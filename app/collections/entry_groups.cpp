/*
 * Sorts the entries of a view and, when the view is grouped, deals them into one list per group
 * key. The keys are put in display order first; then each entry gets its key, the lists are filled
 * in sorted order, and the groups that are not hidden are returned. The groups hold copies, so the
 * arranged entries stay complete even when a group is left out.
 */
#include "collections/entry_groups.h"

#include <algorithm>
#include <map>

#include "collections/entry_sort.h"

namespace vellumo {
namespace {

const std::string kNoValueKey;

bool groups(PropertyType type) {
  return type == PropertyType::select || type == PropertyType::status || type == PropertyType::checkbox;
}

bool contains(const std::vector<std::string>& list, const std::string& key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

}  // namespace

std::string EntryGroups::keyOf(const ViewEntry& entry, const PropertyDef& property, const SchemaLookup& lookup) {
  const bool checkbox = property.propertyType() == PropertyType::checkbox;
  // A checkbox without a value counts as unticked. This matches keyOrder, which gives a checkbox
  // property no group for missing values.
  const std::string noValue = checkbox ? "false" : kNoValueKey;
  const auto found = entry.values.find(property.uid);
  if (found == entry.values.end()) return noValue;
  const PropertyValue& value = found->second;
  if (const auto* box = value.as<CheckboxValue>()) return box->checked ? "true" : "false";
  const std::string* optionUid = nullptr;
  if (const auto* select = value.as<SelectValue>()) optionUid = &select->optionUid;
  if (const auto* status = value.as<StatusValue>()) optionUid = &status->optionUid;
  if (!optionUid) return noValue;
  const PropertyOption* option = lookup.option(*optionUid);
  // An unknown or deleted option counts as no value, since build makes lists for live options
  // only.
  if (!option || option->deletedAt) return kNoValueKey;
  return *optionUid;
}

std::vector<std::string> EntryGroups::keyOrder(const BoardGroupConfig& group, const PropertyDef& property,
                                               const std::vector<std::string>& liveOptionUids) {
  std::vector<std::string> base;
  if (property.propertyType() == PropertyType::checkbox) {
    base = {"false", "true"};
  } else {
    base = liveOptionUids;
    base.push_back(kNoValueKey);
  }
  std::vector<std::string> keys;
  // The saved order may be stale: unknown and repeated keys are dropped, and keys it lacks follow
  // in base order. With base {a, b, none} and a saved order {b, x, b} the result is {b, a, none}.
  for (const auto& key : group.order) {
    if (contains(base, key) && !contains(keys, key)) keys.push_back(key);
  }
  for (const auto& key : base) {
    if (!contains(keys, key)) keys.push_back(key);
  }
  return keys;
}

std::vector<EntryGroup> EntryGroups::build(const std::vector<ViewEntry>& sorted, const BoardGroupConfig& group,
                                           const SchemaLookup& lookup) {
  const PropertyDef* property = lookup.property(group.property);
  // Without a property that can be grouped by, everything goes into one group, and `hidden` and
  // `hideEmpty` are not applied.
  if (!property || !groups(property->propertyType())) return {EntryGroup{kNoValueKey, sorted}};
  std::vector<std::string> liveUids;
  for (const auto& option : lookup.liveOptions(property->uid)) liveUids.push_back(option.uid);
  const auto keys = keyOrder(group, *property, liveUids);
  std::map<std::string, std::vector<ViewEntry>> lists;
  // Creates a list for each key, so that groups without entries exist too and the lookup below can
  // tell a foreign key. std::map never moves its elements, which keeps the list pointers taken
  // below valid.
  for (const auto& key : keys) lists[key];
  // Each entry's list first, so that every list is sized once before the
  // entries are copied into it.
  std::vector<std::vector<ViewEntry>*> listOf;
  listOf.reserve(sorted.size());
  std::map<std::vector<ViewEntry>*, std::size_t> sizes;
  for (const auto& entry : sorted) {
    auto list = lists.find(keyOf(entry, *property, lookup));
    // An option of another property: the entry goes with those without a
    // value, or nowhere shown when the property has no such group.
    if (list == lists.end()) list = lists.find(kNoValueKey);
    listOf.push_back(list == lists.end() ? nullptr : &list->second);
    if (listOf.back()) ++sizes[listOf.back()];
  }
  for (const auto& [list, size] : sizes) list->reserve(size);
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (listOf[i]) listOf[i]->push_back(sorted[i]);
  }
  std::vector<EntryGroup> result;
  for (const auto& key : keys) {
    // Entries of a hidden group are dropped with it, not moved to another group.
    if (contains(group.hidden, key)) continue;
    auto& list = lists[key];
    if (group.hideEmpty && list.empty()) continue;
    // Moving the list out is fine because keyOrder returns each key once.
    result.push_back({key, std::move(list)});
  }
  return result;
}

ArrangedEntries arrangeEntries(std::vector<ViewEntry> entries, const CollectionViewConfig& config,
                               const SchemaLookup& lookup) {
  ArrangedEntries arranged;
  arranged.entries = EntrySort::apply(std::move(entries), config.sorts, lookup);
  // Grouping runs on the sorted entries, so each group keeps the sort order.
  if (config.group) arranged.groups = EntryGroups::build(arranged.entries, *config.group, lookup);
  return arranged;
}

}  // namespace vellumo
