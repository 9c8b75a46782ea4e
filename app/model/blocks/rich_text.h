// RichText: what a block text refers to outside itself.
#pragma once

#include <string>
#include <vector>

#include "model/blocks/block_text.h"

namespace vellumo {

struct RichText {
  // The page uids of the text's mentions, each once, in order of first
  // appearance. The link index and exports read a text's targets here.
  static std::vector<std::string> pageLinkTargets(const BlockText& text);
};

}  // namespace vellumo
