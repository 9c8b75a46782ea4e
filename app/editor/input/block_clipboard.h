// BlockClipboard: the blocks of the last copy, for pastes inside the app.
//
// A copy writes plain text to the system clipboard (one line per block,
// mentions as their page titles) and remembers the blocks with it. A paste
// whose text is that same text gets the remembered blocks back, so block
// types, depths, marks, mentions and props survive a copy and paste between
// pages; any other text is imported as Markdown. One instance serves every
// page of the application.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "editor/document/block_records.h"

namespace vellumo {

class BlockClipboard {
 public:
  // A page's title; none or "" when it has none to show (a page in the trash).
  using TitleLookup = std::function<std::optional<std::string>(const std::string& pageUid)>;

  // The remembered blocks when `text` is the last copied text, else the
  // text imported as Markdown.
  std::vector<BlockSpec> blocksFor(const QString& text) const;
  // Whether `text` is the last copied text (blocksFor gives the blocks).
  bool holds(const QString& text) const;
  // Remembers `blocks` with their plain text, and returns the text.
  QString remember(std::vector<BlockSpec> blocks, const TitleLookup& titleOf);
  // One line per block: the text runs' texts and the mentions' titles.
  static QString plainText(const std::vector<BlockSpec>& blocks, const TitleLookup& titleOf);

 private:
  std::optional<std::vector<BlockSpec>> lastBlocks_;
  QString lastText_;
};

}  // namespace vellumo
