/*
 * Turns a view's entries into display groups. Sorting comes first, because grouping keeps the
 * order it is given and each list thus comes out sorted. Every entry is reduced to a string key,
 * the keys are put in display order, and the entries are then copied into one list per key in
 * counted passes that can run on several threads.
 */
#include "model/collections/entry_groups.h"

#include <algorithm>
#include <map>

#include "model/collections/entry_sort.h"
#include "model/collections/parallel_ranges.h"

namespace vellumo {
namespace {

const std::string kNoValueKey;

// The property types that can group; for any other, build() falls back to a single group.
bool groups(PropertyType type) {
  return type == PropertyType::select || type == PropertyType::status || type == PropertyType::checkbox;
}

bool contains(const std::vector<std::string>& list, const std::string& key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

}  // namespace

// A checkbox property without a stored value counts as "false", so unset and unchecked entries
// share a group.
std::string EntryGroups::keyOf(const ViewEntry& entry, const PropertyDef& property, const SchemaLookup& lookup) {
  const bool checkbox = property.propertyType() == PropertyType::checkbox;
  const std::string noValue = checkbox ? "false" : kNoValueKey;
  const auto found = entry.values.find(property.uid);
  if (found == entry.values.end()) return noValue;
  const PropertyValue& value = found->second;
  // The stored value's own type decides here, not the property's: a checkbox value under a select
  // property still gives "true" or "false", which build() then puts in the no-value list.
  if (const auto* box = value.as<CheckboxValue>()) return box->checked ? "true" : "false";
  const std::string* optionUid = nullptr;
  if (const auto* select = value.as<SelectValue>()) optionUid = &select->optionUid;
  if (const auto* status = value.as<StatusValue>()) optionUid = &status->optionUid;
  if (!optionUid) return noValue;
  const PropertyOption* option = lookup.option(*optionUid);
  // An entry whose option is unknown or deleted joins those without a value, since keyOrder() is
  // given live options only.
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
  // Unknown and repeated keys are dropped: order b, x, b with live options a, b, c gives b, a, c,
  // then the no-value key, unless the order names that key earlier.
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
  // This return comes before the hidden and hideEmpty checks, so the single group appears even
  // when it has no entries.
  if (!property || !groups(property->propertyType())) return {EntryGroup{kNoValueKey, sorted}};
  std::vector<std::string> liveUids;
  for (const auto& option : lookup.liveOptions(property->uid)) liveUids.push_back(option.uid);
  const auto keys = keyOrder(group, *property, liveUids);
  // The lists: one per display key, then one more for the entries whose
  // key has no list when there is no empty key to take them (never shown).
  std::map<std::string, std::size_t, std::less<>> listOfKey;
  for (std::size_t k = 0; k < keys.size(); ++k) listOfKey.emplace(keys[k], k);
  const auto noValueList = listOfKey.find(kNoValueKey);
  const std::size_t strays = noValueList == listOfKey.end() ? keys.size() : noValueList->second;
  // Each entry's list, then its place in that list, so that every list is
  // sized once and the entries are copied straight to their places (many
  // entries on several threads at once).
  const std::size_t count = sorted.size();
  std::vector<std::size_t> listOf(count);
  // Each index writes only its own slot of listOf, so the ranges need no lock.
  ParallelRanges::run(count, EntrySort::kEntriesPerThread, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      const auto list = listOfKey.find(keyOf(sorted[i], *property, lookup));
      listOf[i] = list == listOfKey.end() ? strays : list->second;
    }
  });
  std::vector<std::size_t> sizes(keys.size() + 1, 0);
  std::vector<std::size_t> placeOf(count);
  // Runs in sorted order on one thread: lists 0, 1, 0 give places 0, 0, 1 and sizes 2, 1.
  for (std::size_t i = 0; i < count; ++i) placeOf[i] = sizes[listOf[i]]++;
  std::vector<std::vector<ViewEntry>> lists(keys.size());
  // Sized before the parallel copy, so that threads assign to separate existing elements and no
  // list grows meanwhile.
  for (std::size_t k = 0; k < keys.size(); ++k) lists[k].resize(sizes[k]);
  ParallelRanges::run(count, EntrySort::kEntriesPerThread, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      if (listOf[i] < keys.size()) lists[listOf[i]][placeOf[i]] = sorted[i];
    }
  });
  std::vector<EntryGroup> result;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (contains(group.hidden, keys[k])) continue;
    if (group.hideEmpty && lists[k].empty()) continue;
    // The list is empty once moved from, so the hideEmpty check has to come first.
    result.push_back({keys[k], std::move(lists[k])});
  }
  return result;
}

ArrangedEntries arrangeEntries(std::vector<ViewEntry> entries, const CollectionViewConfig& config,
                               const SchemaLookup& lookup) {
  ArrangedEntries arranged;
  arranged.entries = EntrySort::apply(std::move(entries), config.sorts, lookup);
  // Groups stay none without a group setting, which differs from an empty list of groups, the
  // result when all are hidden.
  if (config.group) arranged.groups = EntryGroups::build(arranged.entries, *config.group, lookup);
  return arranged;
}

}  // namespace vellumo
