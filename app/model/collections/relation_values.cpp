/*
 * Groups relation links by entry and then by property, giving the linked pages in display order.
 * Links are filtered first, then sorted, then appended one by one, so the order of the sort
 * becomes the order of each value's pages.
 */
#include "model/collections/relation_values.h"

#include <algorithm>

namespace vellumo {

std::set<std::string> RelationValues::relationPropertyUids(const std::vector<PropertyDef>& properties) {
  std::set<std::string> uids;
  for (const auto& property : properties) {
    if (property.propertyType() == PropertyType::relation) uids.insert(property.uid);
  }
  return uids;
}

RelationValues::ByPage RelationValues::fromLinks(std::vector<RelationLink> links,
                                                 const std::vector<PropertyDef>& properties,
                                                 const std::map<std::string, RelationTarget>& targets) {
  const auto relationUids = relationPropertyUids(properties);
  ByPage values;
  if (relationUids.empty()) return values;
  std::erase_if(links, [&](const RelationLink& link) { return !relationUids.contains(link.propertyUid); });
  // The stable sort keeps links with equal keys in the order they were passed in.
  std::stable_sort(links.begin(), links.end(), RelationLink::compareBySortKey);
  for (const auto& link : links) {
    const auto target = targets.find(link.toPageUid);
    // Tested before values is indexed, because indexing would create an empty value for an entry
    // whose targets are all hidden.
    if (target == targets.end() || target->second.trashed || target->second.isTemplate) continue;
    values[link.fromPageUid][link.propertyUid].pages.push_back(target->second.page);
  }
  return values;
}

}  // namespace vellumo
