// Block: one stored block of a page, as the store reads and writes it.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "model/blocks/block_text.h"
#include "model/blocks/block_type.h"

namespace vellumo {

struct Block {
  using Time = std::chrono::sys_time<std::chrono::milliseconds>;

  std::string uid;      // 32 lower-case hex digits
  std::string pageUid;
  std::string sortKey;
  int depth = 0;
  // The stored type name. A name this version does not know is kept as read
  // (it parses as unsupported) so that saving the block does not change it.
  std::string type;
  BlockText text;
  nlohmann::ordered_json props = nlohmann::ordered_json::object();
  Time createdAt{};
  Time updatedAt{};
  std::string hlc;  // empty for a block that has never been stored

  BlockType blockType() const { return BlockType::parse(type); }
  // The page a pageLink block shows: its "page" prop when that is a text;
  // none for every other block and when the prop is missing or not a text.
  std::optional<std::string> linkedPageUid() const;

  friend bool operator==(const Block&, const Block&) = default;
};

}  // namespace vellumo
