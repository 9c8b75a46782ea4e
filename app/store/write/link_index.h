// LinkIndex: the links table, which pages each block points to.
//
// Links rows are derived data: every device rebuilds them from its own
// blocks, so they carry no stamp, are never reported to sync and get no
// tombstones.
#pragma once

#include <string>
#include <vector>

#include "model/blocks/block.h"
#include "store/engine/row_records.h"

namespace vellumo {

class SqlSession;

enum class LinkKind { pageLink, mention };

struct LinkRecord {
  std::string sourcePageUid;
  std::string sourceBlockUid;
  std::string targetPageUid;
  LinkKind kind = LinkKind::mention;

  // "page_link" reads as pageLink, any other text as mention.
  static LinkRecord fromRow(const LinkRow& row);
  static const char* storedKind(LinkKind kind);
  friend bool operator==(const LinkRecord&, const LinkRecord&) = default;
};

struct LinkIndex {
  // The page a pageLink block shows, then every other page its text
  // mentions, each once in order of first appearance.
  static std::vector<LinkRecord> linksOfBlock(const Block& block);
  // Rebuilds the links of `blocks` and drops those of `removedUids`.
  static void replaceForBlocks(SqlSession& session, const std::vector<Block>& blocks,
                               const std::vector<std::string>& removedUids);
  // Deletes the links whose source block is one of `blockUids` (slices of
  // 500), then inserts `rows` (replacing same-key rows).
  static void replaceLinks(SqlSession& session, const std::vector<std::string>& blockUids,
                           const std::vector<LinkRecord>& rows);
  // The links whose source is on `pageUid`, in no particular order.
  static std::vector<LinkRecord> linksOfPage(SqlSession& session, const std::string& pageUid);
};

}  // namespace vellumo
