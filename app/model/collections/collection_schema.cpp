/*
 * Builds the lookups by uid once, in the constructor, beside the lists they serve, and answers
 * from them afterwards.
 */
#include "model/collections/collection_schema.h"

namespace vellumo {

CollectionSchema::CollectionSchema(std::vector<PropertyOption> options, std::vector<PropertyDef> properties,
                                   std::vector<CollectionView> views)
    : properties_(std::move(properties)), options_(std::move(options)), views_(std::move(views)) {
  // The index holds positions, not pointers, so a copied schema finds its own properties. The
  // parameters are moved from by now, so both loops read the members.
  for (std::size_t i = 0; i < properties_.size(); ++i) propertyIndexByUid_.insert_or_assign(properties_[i].uid, i);
  for (const auto& option : options_) {
    // Of two options with one uid only the later stays here, while the list per property below
    // keeps both.
    optionByUid_.insert_or_assign(option.uid, option);
    optionsByProperty_[option.propertyUid].push_back(option);
  }
}

const PropertyDef* CollectionSchema::propertyByUid(std::string_view uid) const {
  const auto found = propertyIndexByUid_.find(uid);
  return found == propertyIndexByUid_.end() ? nullptr : &properties_[found->second];
}

const PropertyOption* CollectionSchema::optionByUid(std::string_view uid) const {
  const auto found = optionByUid_.find(std::string(uid));
  return found == optionByUid_.end() ? nullptr : &found->second;
}

const std::vector<PropertyOption>& CollectionSchema::optionsOf(std::string_view propertyUid) const {
  // A shared empty list gives the returned reference something that outlives the call.
  static const std::vector<PropertyOption> kNone;
  const auto found = optionsByProperty_.find(propertyUid);
  return found == optionsByProperty_.end() ? kNone : found->second;
}

}  // namespace vellumo
