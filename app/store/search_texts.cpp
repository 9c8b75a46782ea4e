/*
 * Finds the text behind search hits and returns it keyed by hit reference. The hits are split by
 * kind into page and block uids, then titles are read from the pages table in slices, while blocks
 * come through BlockStore and are flattened to plain text. A title hit whose page row is gone gets
 * no entry.
 */
#include "store/search_texts.h"

#include "editor/inline_content.h"
#include "search/search_refs.h"
#include "store/block_store.h"
#include "store/chunked.h"
#include "store/sql_session.h"
#include "store/store_context.h"

namespace vellumo {
namespace {

// Completed with one placeholder per uid of a slice.
constexpr const char* kTitlesOf = "SELECT uid, title FROM pages WHERE uid IN (";
// A block reference is "b:" + the block uid.
constexpr std::size_t kRefPrefixLength = 2;

}  // namespace

std::map<std::string, std::string> SearchTexts::resolve(SqlSession& session, const std::vector<SearchHit>& hits) {
  std::map<std::string, std::string> texts;
  if (hits.empty()) return texts;
  std::vector<std::string> pages;
  std::vector<std::string> blocks;
  // Hits of another kind, such as "p", match neither test and get no entry; a bare "b:" is skipped
  // too, and "b:x1" gives "x1".
  for (const SearchHit& hit : hits) {
    if (hit.kind == "t") pages.push_back(hit.pageUid);
    if (hit.kind == "b" && hit.ref.size() > kRefPrefixLength) blocks.push_back(hit.ref.substr(kRefPrefixLength));
  }
  const std::vector<std::string> distinctPages = distinctUids(pages);
  for (const auto slice : chunked(distinctPages)) {
    for (const SqlRow& row : session.select(kTitlesOf + placeholders(slice.size()) + ")", SqlArgs(slice.begin(), slice.end()))) {
      texts[SearchRefs::titleRef(row.text("uid"))] = row.text("title");
    }
  }
  for (const Block& block : BlockStore::blocksByUids(session, blocks)) {
    texts[SearchRefs::blockRef(block.uid)] = InlineContent::toPlainText(block.text);
  }
  return texts;
}

}  // namespace vellumo
