// SchemaLookup: a collection's live properties and all their options
// (deleted ones included), indexed for sorting and grouping.
//
// Each property's options are ordered by sort key once, when the lookup is
// built, so an option's rank is its position in that list. Immutable; safe
// to share with a worker thread.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/collections/property_def.h"
#include "model/properties/property_option.h"

namespace vellumo {

class SchemaLookup {
 public:
  SchemaLookup() = default;
  SchemaLookup(const std::vector<PropertyDef>& properties, const std::vector<PropertyOption>& options);

  const PropertyDef* property(const std::string& uid) const;
  const PropertyOption* option(const std::string& uid) const;
  // The options of the property whose deleted time is not set, in option
  // order.
  std::vector<PropertyOption> liveOptions(const std::string& propertyUid) const;
  // The option's position (from 0) among its property's options, deleted
  // ones counted; none for an option the lookup does not hold.
  std::optional<std::size_t> optionRank(const std::string& optionUid) const;

 private:
  std::map<std::string, PropertyDef> properties_;
  std::map<std::string, PropertyOption> options_;
  std::map<std::string, std::size_t> ranks_;
  std::map<std::string, std::vector<std::string>> optionOrder_;  // by property uid
};

}  // namespace vellumo
