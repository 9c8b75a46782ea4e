// The mixed page of the editor benchmarks: paragraphs with marks and links,
// headings, lists, to-dos, quotes, code with newlines, callouts, toggles,
// dividers and mentions, and its plain text for the bare baselines.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "editor/block.h"
#include "editor/inline_content.h"
#include "store/sort_key/sort_key.h"

#include "../store/bench_support.h"

namespace vellumo::bench {

using namespace vellumo;

inline std::vector<Block> mixedPage(int n) {
  const auto keys = SortKey::spread(n);
  std::vector<Block> blocks;
  blocks.reserve(n);
  for (int i = 0; i < n; ++i) {
    Block b;
    b.uid = bench::numbered("block", i);
    b.pageUid = "page";
    b.sortKey = keys[i];
    const char* types[] = {"paragraph", "paragraph", "heading2", "bulleted", "todo", "quote", "code", "callout",
                           "numbered", "divider"};
    b.type = types[i % 10];
    b.depth = b.type == std::string("bulleted") ? 1 : 0;
    const std::string words = "Block " + std::to_string(i) + " holds a sentence of ordinary words to lay out";
    if (b.type != std::string("divider")) {
      b.text = BlockText({TextRun(words + " "), TextRun("bold", {TextMark::bold}),
                          TextRun(" link", {}, std::nullopt, "https://example.com/" + std::to_string(i)),
                          MentionRun{"0123456789abcdef0123456789abcdef"},
                          TextRun(b.type == std::string("code") ? "\nline two" : " end")});
    }
    if (b.type == std::string("callout")) b.props = b.blockType().defaultProps();
    blocks.push_back(std::move(b));
  }
  return blocks;
}

inline QString plainTextOf(const std::vector<Block>& blocks) {
  QString text;
  for (const auto& b : blocks) {
    text += QString::fromStdString(InlineContent::toPlainText(b.text));
    text += '\n';
  }
  return text;
}

}  // namespace vellumo::bench
