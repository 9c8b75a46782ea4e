/*
 * Copies a collection's properties and options into maps by uid and works out the option order
 * once, in the constructor. Later calls only read those maps. The order and the ranks hold uids
 * rather than pointers, so a copied lookup does not refer back to the one it came from.
 */
#include "model/collections/schema_lookup.h"

#include <algorithm>

namespace vellumo {

SchemaLookup::SchemaLookup(const std::vector<PropertyDef>& properties, const std::vector<PropertyOption>& options) {
  for (const auto& property : properties) properties_.emplace(property.uid, property);
  std::map<std::string, std::vector<const PropertyOption*>> byProperty;
  for (const auto& option : options) {
    const auto [it, added] = options_.emplace(option.uid, option);
    // An option uid that comes twice keeps its first entry and is listed once. The pointer stays
    // valid because a std::map does not move its elements on later inserts.
    if (added) byProperty[option.propertyUid].push_back(&it->second);
  }
  for (auto& [propertyUid, list] : byProperty) {
    // Sort keys compare by code units, with no further tie-break.
    std::stable_sort(list.begin(), list.end(),
                     [](const PropertyOption* a, const PropertyOption* b) { return a->sortKey < b->sortKey; });
    auto& order = optionOrder_[propertyUid];
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Deleted options take a rank too: with the second of three deleted, the ranks are still 0,
      // 1 and 2, while liveOptions() returns the first and third.
      ranks_.emplace(list[i]->uid, i);
      order.push_back(list[i]->uid);
    }
  }
}

const PropertyDef* SchemaLookup::property(const std::string& uid) const {
  const auto found = properties_.find(uid);
  return found == properties_.end() ? nullptr : &found->second;
}

const PropertyOption* SchemaLookup::option(const std::string& uid) const {
  const auto found = options_.find(uid);
  return found == options_.end() ? nullptr : &found->second;
}

std::vector<PropertyOption> SchemaLookup::liveOptions(const std::string& propertyUid) const {
  std::vector<PropertyOption> live;
  const auto found = optionOrder_.find(propertyUid);
  if (found == optionOrder_.end()) return live;
  for (const auto& uid : found->second) {
    // Cannot throw, as each uid in the order was taken from options_.
    const PropertyOption& candidate = options_.at(uid);
    if (!candidate.deletedAt) live.push_back(candidate);
  }
  return live;
}

std::optional<std::size_t> SchemaLookup::optionRank(const std::string& optionUid) const {
  const auto found = ranks_.find(optionUid);
  if (found == ranks_.end()) return std::nullopt;
  return found->second;
}

}  // namespace vellumo
