/*
 * Reads the target of a page-link block, giving none for other block types or a "page" that is
 * missing or not a string.
 */
#include "model/blocks/block.h"

namespace vellumo {

std::optional<std::string> Block::linkedPageUid() const {
  if (blockType() != BlockType::pageLink || !props.is_object()) return std::nullopt;
  const auto page = props.find("page");
  if (page == props.end() || !page->is_string()) return std::nullopt;
  return page->get<std::string>();
}

}  // namespace vellumo
