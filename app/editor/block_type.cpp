/*
 * Maps block types to their stored names and back, and gives the props a new block of each type
 * starts with.
 */
#include "editor/block_type.h"

#include <array>

namespace vellumo {
namespace {

// Stored names, by enumeration index.
constexpr std::array<std::string_view, BlockType::kCount> kBlockTypeNames = {
    "paragraph", "heading1", "heading2", "heading3", "bulleted", "numbered", "todo",     "toggle",
    "quote",     "callout",  "code",     "divider",  "image",    "file",     "pageLink", "unsupported",
};

}  // namespace

// A name not in the table becomes unsupported instead of failing.
BlockType BlockType::parse(std::string_view name) {
  for (std::size_t i = 0; i < kBlockTypeNames.size(); ++i) {
    if (kBlockTypeNames[i] == name) return static_cast<Value>(i);
  }
  return unsupported;
}

std::string_view BlockType::name() const { return kBlockTypeNames[value_]; }

std::string BlockType::toString() const { return "BlockType." + std::string(name()); }

// Rests on the enumeration's order: paragraph (0) to code (10) hold text, divider (11) and later
// do not. A new type must go on the right side.
bool BlockType::isTextType() const { return value_ <= code; }

nlohmann::ordered_json BlockType::defaultProps() const {
  using nlohmann::ordered_json;
  switch (value_) {
    case todo:
      return ordered_json{{"checked", false}};
    case toggle:
      return ordered_json{{"collapsed", false}};
    case callout:
      return ordered_json{{"icon", "emoji:\U0001F4A1"}, {"color", "yellow"}};
    case code:
      return ordered_json{{"language", ""}, {"wrap", false}};
    default:
      // An empty object, not null.
      return ordered_json::object();
  }
}

}  // namespace vellumo
