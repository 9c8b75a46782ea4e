// CollectionSchema: a collection's live properties, their options and its
// views, with lookups by uid. Built once and not changed afterwards; a
// value that can be copied across layers.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/collections/collection_view.h"
#include "model/collections/property_def.h"
#include "model/properties/property_option.h"

namespace vellumo {

class CollectionSchema {
 public:
  CollectionSchema() = default;
  // Keeps the three lists in the order given (the loader gives sort-key
  // order). Where two properties or two options share a uid, the later one
  // is the one the lookups find.
  CollectionSchema(std::vector<PropertyOption> options, std::vector<PropertyDef> properties,
                   std::vector<CollectionView> views);

  const std::vector<PropertyDef>& properties() const { return properties_; }
  const std::vector<PropertyOption>& options() const { return options_; }
  const std::vector<CollectionView>& views() const { return views_; }

  // The property or option with `uid`, or null. The pointer lives as long
  // as this schema.
  const PropertyDef* propertyByUid(std::string_view uid) const;
  const PropertyOption* optionByUid(std::string_view uid) const;
  // Every option by uid, the form the value projection and cell texts take.
  const std::map<std::string, PropertyOption>& optionsByUid() const { return optionByUid_; }
  // The options of one property in the order of options(); empty for a
  // property without options.
  const std::vector<PropertyOption>& optionsOf(std::string_view propertyUid) const;

 private:
  std::vector<PropertyDef> properties_;
  std::vector<PropertyOption> options_;
  std::vector<CollectionView> views_;
  std::map<std::string, std::size_t, std::less<>> propertyIndexByUid_;
  std::map<std::string, PropertyOption> optionByUid_;
  std::map<std::string, std::vector<PropertyOption>, std::less<>> optionsByProperty_;
};

}  // namespace vellumo
