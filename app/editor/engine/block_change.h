// BlockChange and BlockChangeBatch: what one document change asks the save
// queue to write.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "editor/document/block_records.h"

namespace vellumo {

struct BlockUpsert {
  BlockDraft draft;
  friend bool operator==(const BlockUpsert&, const BlockUpsert&) = default;
};

struct BlockDelete {
  std::string uid;
  friend bool operator==(const BlockDelete&, const BlockDelete&) = default;
};

using BlockChange = std::variant<BlockUpsert, BlockDelete>;

struct BlockChangeBatch {
  std::vector<BlockChange> changes;  // in the order produced
  bool flushNow = false;             // write at once instead of after the debounce
  friend bool operator==(const BlockChangeBatch&, const BlockChangeBatch&) = default;
};

}  // namespace vellumo
