// What the sort and group popovers do to a view's sorts and grouping,
// without their widgets: the properties each offers, and the lists a press
// makes of the current ones.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/collections/board_group_config.h"
#include "model/collections/collection_schema.h"
#include "model/collections/collection_view_config.h"

namespace vellumo {

struct SortRules {
  // The properties the add menu offers, in schema order: none already
  // sorted, never a relation or an unsupported one. The title is offered
  // first unless it is sorted (see titleOffered).
  static std::vector<PropertyDef> addable(const std::vector<ViewSort>& sorts, const CollectionSchema& schema);
  static bool titleOffered(const std::vector<ViewSort>& sorts);
  static bool canAdd(const std::vector<ViewSort>& sorts) { return sorts.size() < CollectionViewConfig::kMaxSorts; }
  static std::vector<ViewSort> added(std::vector<ViewSort> sorts, std::string property);
  static std::vector<ViewSort> flipped(std::vector<ViewSort> sorts, std::size_t index);
  static std::vector<ViewSort> removed(std::vector<ViewSort> sorts, std::size_t index);
};

struct GroupRules {
  // Select, status and checkbox properties in schema order.
  static std::vector<PropertyDef> groupable(const CollectionSchema& schema);
  // The group keys in the order shown: the saved order's keys that still
  // exist, then the others in option order (no-value last).
  static std::vector<std::string> groupKeys(const BoardGroupConfig& group, const PropertyDef& property,
                                            const CollectionSchema& schema);
  // A new grouping by `property`: no order, nothing hidden, hide-empty kept.
  static BoardGroupConfig chosen(const std::optional<BoardGroupConfig>& current, std::string property);
  // `key` swapped with its neighbour `step` (-1 or +1) away; none when
  // there is none.
  static std::optional<BoardGroupConfig> moved(const BoardGroupConfig& group, const PropertyDef& property,
                                               const CollectionSchema& schema, const std::string& key, int step);
  static BoardGroupConfig withVisible(BoardGroupConfig group, const std::string& key, bool visible);
};

}  // namespace vellumo
