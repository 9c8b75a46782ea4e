// InlineContent: plain text in and out of a block text.
#pragma once

#include <string>

#include "model/blocks/block_text.h"

namespace vellumo {

struct InlineContent {
  // The plain text of the runs: the texts of the text runs joined, one space
  // for each mention, nothing for an unknown run. Nothing is trimmed. This is
  // the text that search, snippets, backlinks and exports read.
  static std::string toPlainText(const BlockText& text);
  // A block text of one unstyled run holding `plain` (empty for "").
  static BlockText fromText(std::string plain);
};

}  // namespace vellumo
