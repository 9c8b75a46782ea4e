// BlockType: the kinds of block and the names under which they are stored.
//
// The stored name is what blocks.type and every block record carry; a name
// this version does not know parses as `unsupported`, while the record keeps
// the name it read so that the block is written back unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vellumo {

class BlockType {
 public:
  // In enumeration order; the order is the type's index.
  enum Value : std::uint8_t {
    paragraph,
    heading1,
    heading2,
    heading3,
    bulleted,
    numbered,
    todo,
    toggle,
    quote,
    callout,
    code,
    divider,
    image,
    file,
    pageLink,
    unsupported,
  };
  static constexpr int kCount = 16;

  constexpr BlockType(Value value) : value_(value) {}  // NOLINT: a value, converts freely
  constexpr Value value() const { return value_; }

  // The type whose stored name is exactly `name`; `unsupported` otherwise.
  static BlockType parse(std::string_view name);
  // The stored name ("paragraph", "pageLink", ...).
  std::string_view name() const;
  // The text form, "BlockType." followed by the name.
  std::string toString() const;
  // True for the eleven types that hold editable text (paragraph to code).
  bool isTextType() const;
  // The props a block gets when it is converted to this type: {"checked":
  // false} for a to-do, {"collapsed": false} for a toggle, {"icon":
  // "emoji:💡", "color": "yellow"} for a callout, {"language": "", "wrap":
  // false} for code, and an empty object for every other type.
  nlohmann::ordered_json defaultProps() const;

  friend constexpr bool operator==(BlockType, BlockType) = default;

 private:
  Value value_;
};

}  // namespace vellumo
