// ViewColumns: the columns a view shows, reconciling its saved column
// settings with the properties the collection has now.
//
// A view saves which properties it shows, in which order and how wide, but
// properties are added and deleted after it was saved: settings of deleted
// properties (and repeats, and the title's own setting) are passed over,
// and properties without a setting follow the saved ones, visible.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/collections/collection_view_config.h"
#include "model/collections/property_def.h"

namespace vellumo {

// One shown property with its setting: the saved one, or the default (the
// property's uid, visible, no width).
struct ResolvedColumn {
  PropertyDef property;
  ViewColumn setting;

  friend bool operator==(const ResolvedColumn&, const ResolvedColumn&) = default;
};

struct ViewColumns {
  // `properties` are the collection's live properties in property order.
  static std::vector<ResolvedColumn> resolve(const CollectionViewConfig& config,
                                             const std::vector<PropertyDef>& properties);
  // The properties of the visible columns, in column order.
  static std::vector<PropertyDef> visibleProperties(const CollectionViewConfig& config,
                                                    const std::vector<PropertyDef>& properties);
  // The columns with the one named `uid` changed by `edit`: the title's
  // saved setting first (made when the title is the one edited), then
  // every resolved column in order. Settings of deleted properties go.
  static std::vector<ViewColumn> editing(const CollectionViewConfig& config, const std::vector<PropertyDef>& properties,
                                         const std::string& uid, const std::function<void(ViewColumn&)>& edit);
  // The same with the named column shown or hidden, its width kept.
  static CollectionViewConfig setVisible(CollectionViewConfig config, const std::vector<PropertyDef>& properties,
                                         const std::string& uid, bool visible);
};

}  // namespace vellumo
