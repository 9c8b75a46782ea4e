// EntrySort: the order of a view's entries by its sort rules.
//
// Only the first CollectionViewConfig::kMaxSorts rules count. Entries
// without a value for a rule go last in both directions; texts compare
// folded first, then lower-cased, then as they are (by UTF-16 code units);
// numbers before texts (which one property never mixes). Ties after all rules fall to the
// sort key, then the uid, both ascending, so the order is total.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "model/collections/collection_view_config.h"
#include "model/collections/schema_lookup.h"
#include "model/collections/view_entry.h"

namespace vellumo {

// An entry's value for one rule: none, a number or a text.
using SortValue = std::variant<std::monostate, double, std::string>;

class EntrySort {
 public:
  // From this many entries on, apply() reads the entries' values on several
  // threads; fewer are sorted on the calling thread alone.
  static constexpr std::size_t kEntriesPerThread = 4096;

  // The value an entry sorts by for `property` (a property uid or "title").
  static SortValue sortValue(const ViewEntry& entry, const std::string& property, const SchemaLookup& lookup);
  // Negative when a goes before b, positive when after, zero only for the
  // same sort key and uid.
  static int compare(const ViewEntry& a, const ViewEntry& b, const std::vector<ViewSort>& rules,
                     const SchemaLookup& lookup);
  // A sorted copy of `entries`. Each entry's values are worked out once,
  // not once per comparison.
  static std::vector<ViewEntry> apply(std::vector<ViewEntry> entries, const std::vector<ViewSort>& rules,
                                      const SchemaLookup& lookup);
};

}  // namespace vellumo
