/*
 * Maps block types to their stored names and back through one table, while the text-type test and
 * the default props work on the enum value itself.
 */
#include "model/blocks/block_type.h"

#include "model/stored_enum.h"

namespace vellumo {
namespace {

constexpr StoredEnum<BlockType::Value, BlockType::kCount> kBlockTypes{{{
    {BlockType::paragraph, "paragraph"},
    {BlockType::heading1, "heading1"},
    {BlockType::heading2, "heading2"},
    {BlockType::heading3, "heading3"},
    {BlockType::bulleted, "bulleted"},
    {BlockType::numbered, "numbered"},
    {BlockType::todo, "todo"},
    {BlockType::toggle, "toggle"},
    {BlockType::quote, "quote"},
    {BlockType::callout, "callout"},
    {BlockType::code, "code"},
    {BlockType::divider, "divider"},
    {BlockType::image, "image"},
    {BlockType::file, "file"},
    {BlockType::pageLink, "pageLink"},
    {BlockType::unsupported, "unsupported"},
}}};
// Evaluated while compiling, so a table that fails inOrder() stops the build.
static_assert(kBlockTypes.inOrder());

}  // namespace

// An unknown name and a stored "unsupported" give the same value; telling them apart takes the
// stored name itself.
BlockType BlockType::parse(std::string_view name) { return kBlockTypes.fromStored(name).value_or(unsupported); }

std::string_view BlockType::name() const { return kBlockTypes.name(value_); }

std::string BlockType::toString() const { return "BlockType." + std::string(name()); }

// Rests on the enum order: paragraph (0) to code (10) pass and divider (11) does not, so a type
// inserted before code would count as text.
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
      return ordered_json::object();
  }
}

}  // namespace vellumo
