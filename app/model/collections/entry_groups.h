// EntryGroups: a view's sorted entries split into the groups of its group
// property (select, status or checkbox).
//
// Group keys are option uids, "true" and "false", and the empty key for
// entries without a value. Status properties group by option, not by
// status group.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/collections/board_group_config.h"
#include "model/collections/collection_view_config.h"
#include "model/collections/schema_lookup.h"
#include "model/collections/view_entry.h"

namespace vellumo {

struct EntryGroup {
  std::string key;
  std::vector<ViewEntry> entries;  // in sorted order

  friend bool operator==(const EntryGroup&, const EntryGroup&) = default;
};

class EntryGroups {
 public:
  // The group of `entry` under `property`.
  static std::string keyOf(const ViewEntry& entry, const PropertyDef& property, const SchemaLookup& lookup);
  // The keys in display order: those of the group's order that the property
  // offers, in that order, then the rest in the property's own order ("false"
  // before "true"; live options in option order, then the empty key).
  static std::vector<std::string> keyOrder(const BoardGroupConfig& group, const PropertyDef& property,
                                           const std::vector<std::string>& liveOptionUids);
  // The groups to show, without the hidden ones (and the empty ones when
  // the group hides them). A property that is gone or cannot group gives
  // one group with the empty key holding everything.
  static std::vector<EntryGroup> build(const std::vector<ViewEntry>& sorted, const BoardGroupConfig& group,
                                       const SchemaLookup& lookup);
};

struct ArrangedEntries {
  std::vector<ViewEntry> entries;                // sorted
  std::optional<std::vector<EntryGroup>> groups;  // none without a group

  friend bool operator==(const ArrangedEntries&, const ArrangedEntries&) = default;
};

// Sorts `entries` by the view's sorts and groups them by its group. A pure
// function of its inputs; safe on any thread.
ArrangedEntries arrangeEntries(std::vector<ViewEntry> entries, const CollectionViewConfig& config,
                               const SchemaLookup& lookup);

}  // namespace vellumo
