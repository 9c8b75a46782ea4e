// A block save of one paragraph, as a page editor hands it to SaveBlocks.
#pragma once

#include <string>

#include "model/blocks/block.h"
#include "store/pages/page.h"
#include "store/write/save_blocks.h"

namespace vellumo::testing {

inline BlockChanges paragraphChanges(const Page& page, const std::string& uid, const std::string& text) {
  Block block;
  block.uid = uid;
  block.pageUid = page.uid;
  block.sortKey = "a" + uid;
  block.type = "paragraph";
  block.text = BlockText::fromJson(nlohmann::ordered_json::array({{{"t", text}}}));
  return BlockChanges{page.uid, {block}, {}};
}

}  // namespace vellumo::testing
