// BlockMarkdown: a page's blocks as a Markdown body: headings, nested and
// numbered lists, to-dos, toggles as <details>, quotes, callouts as
// "> [!NOTE]", fenced code, dividers, images, files and page links, with
// each text's marks, highlights ("=="), links and mentions.
#pragma once

#include <string>
#include <vector>

#include "model/blocks/block.h"
#include "model/blocks/block_text.h"
#include "export/markdown_render_context.h"

namespace vellumo {

class TextRun;

struct BlockMarkdown {
  // The body of `blocks` (in page order): the empty text, or text ending in
  // exactly one newline. `context`'s callbacks are called for the links
  // and attachments met, in page order.
  static std::string render(const std::vector<Block>& blocks, const MarkdownRenderContext& context);
  // The inline Markdown of a text: its runs written one after the other
  // (mentions through linkFor, unknown runs left out), then every line
  // escaped where its start would read as a heading, list, quote or
  // numbered item.
  static std::string inlineText(const BlockText& text, const MarkdownRenderContext& context);
  // One run escaped (or as a code span) with its marks around the text
  // between its edge blanks, so a mark never opens or closes on a blank.
  static std::string textRun(const TextRun& run);
};

}  // namespace vellumo
