// TocOutline: a page's headings in document order, kept per block.
//
// Filled once from the page's drafts, then changed by each batch of block
// changes for the blocks it names only (an upsert of a heading with text
// adds or replaces its entry, anything else removes it), so a keystroke
// costs the same on a page of 5,000 blocks as on one of 50. Order is the
// blocks' sort keys, which follow the document.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QString>
#include <QTextBlock>

#include "editor/engine/block_change.h"

namespace vellumo {

struct TocEntry {
  std::string blockUid;
  int level = 1;  // 1, 2 or 3
  QString text;   // trimmed plain text
  friend bool operator==(const TocEntry&, const TocEntry&) = default;
};

class TocOutline {
 public:
  void reset(const std::vector<BlockDraft>& drafts);
  // Takes in blocks new to the page (a later part of a long page); true
  // when the entries changed.
  bool add(const std::vector<BlockDraft>& drafts);
  // True when the entries changed.
  bool apply(const BlockChangeBatch& batch);
  std::vector<TocEntry> entries() const;
  bool empty() const { return bySortKey_.empty(); }

  // The heading a reader is at: the last heading block at or above `block`
  // (the block under the line 96 px below the viewport's top), else none.
  static std::optional<std::string> headingAtOrAbove(QTextBlock block);
  static std::optional<int> levelOf(const std::string& blockType);

 private:
  void remove(const std::string& uid);

  std::map<std::string, TocEntry> bySortKey_;
  std::unordered_map<std::string, std::string> keyOfUid_;
};

}  // namespace vellumo
