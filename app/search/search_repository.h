// SearchRepository: one query answered with a page of results.
//
// The word statement (bm25 with titles weighing 10, bodies 1), or the
// short CJK statements (the titles and block texts as stored that hold the
// first short CJK token, as LIKE would find them, through the index of their
// short CJK pieces) when there are no word tokens, then the
// trigram statement while fewer than 20 pages were found; hits merge by
// reference in that order and group by page in the order of their first
// hit. Each page of the requested window (read along with its hits, as
// the statements join it) gets its title ranges, the snippet of its first
// body hit and the count of further body hits. Past the pages found by text come the mention results: live pages
// linking to a page whose title matched, most recently edited first.
//
// Every read of one search runs in one job on the database worker, without
// a transaction. Failures of the statements reach the caller unchanged.
#pragma once

#include <QCoroTask>
#include <QtCore/QString>

#include <optional>
#include <string>
#include <vector>

#include "search/search_filters.h"
#include "model/search_text/search_hit.h"
#include "search/search_match.h"

namespace vellumo {

class SqlSession;
class StoreContext;

struct SearchResult {
  std::string pageUid;
  std::string title;                   // as stored
  std::vector<MatchRange> titleRanges;  // only when the page has a title hit
  SearchKind kind = SearchKind::page;
  std::optional<SearchSnippet> snippet;  // first body hit, or a mention's linking block
  int moreHits = 0;                      // body hits beyond the first
  bool archived = false;
  friend bool operator==(const SearchResult&, const SearchResult&) = default;
};

struct SearchPage {
  std::vector<SearchResult> results;
  bool hasMore = false;  // a call with the next offset can return more
  friend bool operator==(const SearchPage&, const SearchPage&) = default;
};

class SearchRepository {
 public:
  // Rows one full-text statement returns at most.
  static constexpr int kFullTextLimit = 500;
  // Rows the short CJK statements return at most.
  static constexpr int kLikeLimit = 200;
  // The trigram statement runs only while the earlier hits cover fewer
  // pages than this: enough results are there already.
  static constexpr std::size_t kTrigramPageThreshold = 20;
  // Added to |bm25| of trigram hits so they sort after every word hit.
  static constexpr double kTrigramRankOffset = 1000.0;

  // Borrows `context`, which must outlive this object.
  explicit SearchRepository(StoreContext& context) : context_(context) {}

  // The results from page `offset` on, at most `limit` of them (all without
  // a limit). An empty query gives the empty page and runs no statement.
  QCoro::Task<SearchPage> search(QString raw, SearchFilters filters, int offset = 0,
                                 std::optional<int> limit = std::nullopt);

  // The same on the worker's session, for callers already there.
  static SearchPage searchIn(SqlSession& session, const QString& raw, const SearchFilters& filters, int offset,
                             std::optional<int> limit);

 private:
  StoreContext& context_;
};

}  // namespace vellumo
