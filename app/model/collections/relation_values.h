// RelationValues: turns the relation links of a set of entries into their
// relation values.
//
// Archived targets are shown (flagged archived); targets in the trash and
// templates are hidden while their links are kept, so restoring a page from
// the trash shows its links again.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/properties/linked_page.h"
#include "model/collections/property_def.h"
#include "model/properties/property_value.h"
#include "model/collections/relation_link.h"

namespace vellumo {

// What the assembly needs of one target page.
struct RelationTarget {
  LinkedPage page;  // uid, title, icon and the archived flag, as shown
  bool trashed = false;
  bool isTemplate = false;
};

struct RelationValues {
  // Entry page uid -> relation property uid -> value. An entry or property
  // without a shown link has no entry.
  using ByPage = std::map<std::string, std::map<std::string, RelationValue>>;

  // The uids of the relation properties among `properties`. When there are
  // none, no links need loading.
  static std::set<std::string> relationPropertyUids(const std::vector<PropertyDef>& properties);

  // The values of the links through the relation properties among
  // `properties`; links through other properties are ignored. Targets are
  // in sort-key order; a link whose target is missing from `targets`, in
  // the trash or a template is left out.
  static ByPage fromLinks(std::vector<RelationLink> links, const std::vector<PropertyDef>& properties,
                          const std::map<std::string, RelationTarget>& targets);
};

}  // namespace vellumo
