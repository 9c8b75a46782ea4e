// StoredSortKeys: reading neighbour bounds from stored sort keys.
//
// A key stored by another version or restored from a backup may be damaged.
// It still orders its row (keys compare as texts), but it must never become
// the bound of a new key, or every insert after it fails for good.
#pragma once

#include <optional>
#include <string>

#include "store/engine/sql_value.h"

namespace vellumo {

class SqlSession;

struct StoredSortKeys {
  // The highest valid key that `sql` finds. `sql` selects one column "k"
  // (a MAX over the keys) and takes, after `args`, one more argument: the
  // text below which it looks. Each damaged key passed over leaves a
  // warning ("store", "unreadable_sort_key").
  static std::optional<std::string> highest(SqlSession& session, const char* sql, const SqlArgs& args);
};

}  // namespace vellumo
