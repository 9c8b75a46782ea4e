/*
 * Derives link rows from blocks and swaps them into the links table. linksOfBlock works in memory,
 * replaceForBlocks gathers its results with the uids of written and removed blocks, and
 * replaceLinks deletes by source block before it inserts. No transaction is opened here, so the
 * caller's has to cover both steps.
 */
#include "store/write/link_index.h"

#include "model/blocks/rich_text.h"
#include "store/engine/chunked.h"
#include "store/engine/sql_session.h"

namespace vellumo {
namespace {

constexpr const char* kPageLink = "page_link";
constexpr const char* kMention = "mention";
// Completed with one placeholder per uid of a slice.
constexpr const char* kDeleteLinksOf = "DELETE FROM links WHERE source_block_uid IN (";
constexpr const char* kReplaceLink =
    "INSERT OR REPLACE INTO links (source_page_uid, source_block_uid, target_page_uid, kind) VALUES (?, ?, ?, ?)";
constexpr const char* kLinksOfPage = "SELECT * FROM links WHERE source_page_uid = ?";

}  // namespace

LinkRecord LinkRecord::fromRow(const LinkRow& row) {
  return {row.sourcePageUid, row.sourceBlockUid, row.targetPageUid,
          row.kind == kPageLink ? LinkKind::pageLink : LinkKind::mention};
}

const char* LinkRecord::storedKind(LinkKind kind) { return kind == LinkKind::pageLink ? kPageLink : kMention; }

std::vector<LinkRecord> LinkIndex::linksOfBlock(const Block& block) {
  std::vector<LinkRecord> links;
  const std::optional<std::string> target = block.linkedPageUid();
  if (target) links.push_back({block.pageUid, block.uid, *target, LinkKind::pageLink});
  for (std::string& page : RichText::pageLinkTargets(block.text)) {
    // An empty optional differs from every string, so a block without a linked page keeps all its
    // text targets. A block that shows page A and whose text names A and B yields A as pageLink
    // and B as mention.
    if (page != target) links.push_back({block.pageUid, block.uid, std::move(page), LinkKind::mention});
  }
  return links;
}

void LinkIndex::replaceForBlocks(SqlSession& session, const std::vector<Block>& blocks,
                                 const std::vector<std::string>& removedUids) {
  std::vector<std::string> uids;
  uids.reserve(blocks.size() + removedUids.size());
  std::vector<LinkRecord> rows;
  for (const Block& block : blocks) {
    // The uid goes in even when the block has no links now; that is what clears the rows of links
    // it used to have.
    uids.push_back(block.uid);
    std::vector<LinkRecord> links = linksOfBlock(block);
    rows.insert(rows.end(), std::make_move_iterator(links.begin()), std::make_move_iterator(links.end()));
  }
  uids.insert(uids.end(), removedUids.begin(), removedUids.end());
  replaceLinks(session, uids, rows);
}

void LinkIndex::replaceLinks(SqlSession& session, const std::vector<std::string>& blockUids,
                             const std::vector<LinkRecord>& rows) {
  // The deletes must come first: both steps go by source block, so a later delete would take the
  // new rows with it.
  for (const auto slice : chunked(blockUids)) {
    session.execute(kDeleteLinksOf + placeholders(slice.size()) + ")", SqlArgs(slice.begin(), slice.end()));
  }
  if (rows.empty()) return;
  std::vector<SqlArgs> args;
  args.reserve(rows.size());
  for (const LinkRecord& link : rows) {
    args.push_back({link.sourcePageUid, link.sourceBlockUid, link.targetPageUid,
                    std::string(LinkRecord::storedKind(link.kind))});
  }
  session.executeBatch(kReplaceLink, args);
}

std::vector<LinkRecord> LinkIndex::linksOfPage(SqlSession& session, const std::string& pageUid) {
  std::vector<LinkRecord> links;
  for (const SqlRow& row : session.select(kLinksOfPage, {pageUid})) links.push_back(LinkRecord::fromRow(LinkRow::map(row)));
  return links;
}

}  // namespace vellumo
