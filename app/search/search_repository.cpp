#include "search/search_repository.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "search/search_hit_queries.h"
#include "model/search_text/search_query.h"
#include "store/collections/search_texts.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "store/pages/backlinks_store.h"
#include "store/pages/page_store.h"
#include "store/write/store_context.h"

namespace vellumo {

namespace {

// "b:" and the like: the reference's kind and colon.
constexpr std::size_t kRefPrefixLength = 2;

// Hits by reference, in the order they were first seen. The references
// seen are kept as places in the list, hashed by the hit's own reference,
// rather than as copies of them; the hits of one statement, which repeat
// no reference, are hashed only once a later statement's need testing.
class HitList {
 public:
  HitList() : seen_(0, RefHash{&hits_}, RefEqual{&hits_}) {}
  HitList(const HitList&) = delete;
  HitList& operator=(const HitList&) = delete;

  // The first hits, whose references are all different (one index row
  // each).
  void start(std::vector<SearchHit> hits) {
    hits_ = std::move(hits);
    seen_.clear();
    hashed_ = 0;
  }
  void add(std::vector<SearchHit> hits) {
    seen_.reserve(hits_.size() + hits.size());
    for (; hashed_ < hits_.size(); ++hashed_) seen_.insert(hashed_);
    hits_.reserve(hits_.size() + hits.size());
    for (SearchHit& hit : hits) {
      hits_.push_back(std::move(hit));
      if (!seen_.insert(hits_.size() - 1).second) hits_.pop_back();
    }
    hashed_ = hits_.size();
  }
  // Whether the hits name at least `count` pages.
  bool namesPages(std::size_t count) const {
    if (count == 0) return true;
    std::unordered_set<std::string_view> pages;
    for (const SearchHit& hit : hits_) {
      if (pages.insert(hit.pageUid).second && pages.size() >= count) return true;
    }
    return false;
  }
  std::vector<SearchHit> take() {
    seen_.clear();
    hashed_ = 0;
    return std::move(hits_);
  }

 private:
  struct RefHash {
    const std::vector<SearchHit>* hits;
    std::size_t operator()(std::size_t place) const { return std::hash<std::string>()((*hits)[place].ref); }
  };
  struct RefEqual {
    const std::vector<SearchHit>* hits;
    bool operator()(std::size_t a, std::size_t b) const { return (*hits)[a].ref == (*hits)[b].ref; }
  };
  std::vector<SearchHit> hits_;
  // The places of hits_ before hashed_ are in seen_.
  std::size_t hashed_ = 0;
  std::unordered_set<std::size_t, RefHash, RefEqual> seen_;
};

// One page's hits, summed up in the order of the list: what its result
// shows of them.
struct PageHits {
  std::string_view pageUid;
  bool hasTitleHit = false;
  const SearchHit* firstBodyHit = nullptr;
  int bodyHits = 0;
};

// The pages of `hits` in the order of their first hit, each with its hits
// summed up. The groups view the hits, which must outlive them.
std::vector<PageHits> groupByPage(const std::vector<SearchHit>& hits) {
  std::vector<PageHits> groups;
  std::unordered_map<std::string_view, std::size_t> index;
  index.reserve(hits.size());
  for (const SearchHit& hit : hits) {
    const auto [found, added] = index.emplace(hit.pageUid, groups.size());
    if (added) groups.push_back({hit.pageUid});
    PageHits& group = groups[found->second];
    if (hit.isTitle()) {
      group.hasTitleHit = true;
      continue;
    }
    if (group.firstBodyHit == nullptr) group.firstBodyHit = &hit;
    ++group.bodyHits;
  }
  return groups;
}

// What a result shows and the filters test of each page (PageStore::headsByUids).
SearchHitQueries::PageHeadMap loadPages(SqlSession& session, const std::vector<std::string>& uids) {
  SearchHitQueries::PageHeadMap pages;
  for (Page& page : PageStore::headsByUids(session, uids)) {
    std::string uid = page.uid;
    pages.emplace(std::move(uid), std::move(page));
  }
  return pages;
}

QString textOf(const std::map<std::string, std::string>& texts, const std::string& ref) {
  const auto found = texts.find(ref);
  return found == texts.end() ? QString() : QString::fromStdString(found->second);
}

// Whether every hit of the query holds its short CJK words as they are,
// so that their texts need not be read to test it: the hits of one short
// CJK word alone hold it, ASCII letters in any case, which for a word
// without ASCII letters is the word itself.
bool heldByEveryHit(bool wordMatch, const std::vector<QString>& shortCjk) {
  if (wordMatch || shortCjk.size() != 1) return false;
  for (const QChar unit : shortCjk.front()) {
    if (unit.unicode() < 0x80 && unit.isLetter()) return false;
  }
  return true;
}

std::vector<SearchResult> mentionResults(SqlSession& session, const SearchFilters& filters,
                                         const std::unordered_set<std::string>& excluded,
                                         const std::vector<std::string>& titleMatched) {
  std::vector<SearchResult> results;
  if (titleMatched.empty()) return results;
  const auto rows = BacklinksStore::forPages(session, titleMatched, filters.includeArchived);
  std::vector<std::string> linkingUids;
  std::vector<std::string> targetUids;
  std::unordered_set<std::string> linkingSeen;
  std::unordered_set<std::string> targetSeen;
  for (const auto& [target, link] : rows) {
    if (linkingSeen.insert(link.sourcePageUid).second) linkingUids.push_back(link.sourcePageUid);
    if (targetSeen.insert(target).second) targetUids.push_back(target);
  }
  const SearchHitQueries::PageHeadMap linking = loadPages(session, linkingUids);
  const SearchHitQueries::PageHeadMap targets = loadPages(session, targetUids);
  std::unordered_set<std::string> added;
  for (const auto& [target, link] : rows) {
    const auto page = linking.find(link.sourcePageUid);
    if (page == linking.end() || excluded.count(link.sourcePageUid) > 0 || added.count(link.sourcePageUid) > 0 ||
        !filters.admits(page->second)) {
      continue;
    }
    added.insert(link.sourcePageUid);
    SearchSnippet snippet;
    snippet.text = SearchMatch::window(QString::fromStdString(link.plain), 0, 0).first;
    snippet.blockUid = link.sourceBlockUid;
    const auto targetPage = targets.find(target);
    if (targetPage != targets.end()) snippet.linkedTitle = QString::fromStdString(targetPage->second.title);
    results.push_back({page->second.uid, page->second.title, {}, SearchKinds::of(page->second), std::move(snippet), 0,
                       page->second.isArchived()});
  }
  return results;
}

}  // namespace

QCoro::Task<SearchPage> SearchRepository::search(QString raw, SearchFilters filters, int offset,
                                                 std::optional<int> limit) {
  // The closure owns copies of everything it reads: it runs on the worker.
  return context_.database().run([raw = std::move(raw), filters = std::move(filters), offset, limit](SqlSession& s) {
    return searchIn(s, raw, filters, offset, limit);
  });
}

SearchPage SearchRepository::searchIn(SqlSession& session, const QString& raw, const SearchFilters& filters,
                                      int offset, std::optional<int> limit) {
  const SearchQuery query(raw);
  if (query.isEmpty()) return {};
  const std::vector<QString> shortCjk = query.shortCjkTokens();

  HitList list;
  // The statements read the heads of their hits' pages as they join them,
  // for the pages up to the window's end: pages are in the order of their
  // first hit, and the heads the window still lacks are read after.
  SearchHitQueries::PageHeads heads;
  if (limit) heads.wanted = static_cast<std::size_t>(std::max(0, offset)) + static_cast<std::size_t>(std::max(0, *limit));
  const std::optional<std::string> wordMatch = query.wordMatch();
  // The index rows of the word hits: trigram hits of only those rows would
  // add nothing.
  SearchHitQueries::RowIds wordRows;
  if (wordMatch) {
    list.start(SearchHitQueries::words(session, *wordMatch, filters, kFullTextLimit, &heads, &wordRows));
  } else if (!shortCjk.empty()) {
    list.add(SearchHitQueries::shortCjk(session, shortCjk.front(), filters, kLikeLimit, &heads));
  }
  if (const auto match = query.trigramMatch();
      match && !list.namesPages(kTrigramPageThreshold) &&
      (!wordRows || SearchHitQueries::gramsMayAdd(session, query.trigramTokens(), *wordRows))) {
    std::vector<SearchHit> grams = SearchHitQueries::grams(session, *match, filters, kFullTextLimit, &heads);
    for (SearchHit& hit : grams) hit.rank = std::abs(hit.rank) + kTrigramRankOffset;
    list.add(std::move(grams));
  }

  std::vector<SearchHit> hits = list.take();
  std::map<std::string, std::string> texts;
  if (!shortCjk.empty() && !heldByEveryHit(wordMatch.has_value(), shortCjk)) {
    // Full-text matching cannot see a short CJK token: every hit must hold
    // each of them as a plain substring of its text.
    texts = SearchTexts::resolve(session, hits);
    std::vector<SearchHit> kept;
    for (SearchHit& hit : hits) {
      const QString text = textOf(texts, hit.ref);
      bool all = true;
      for (const QString& token : shortCjk) all = all && text.contains(token);
      if (all) kept.push_back(std::move(hit));
    }
    hits = std::move(kept);
  }

  const std::vector<PageHits> groups = groupByPage(hits);
  const std::size_t pageCount = groups.size();
  const std::size_t from = static_cast<std::size_t>(std::max(0, offset));
  const std::size_t to = limit ? std::min(pageCount, from + static_cast<std::size_t>(std::max(0, *limit))) : pageCount;

  std::vector<SearchHit> unresolved;
  for (std::size_t i = from; i < to; ++i) {
    const SearchHit* body = groups[i].firstBodyHit;
    if (body != nullptr && texts.count(body->ref) == 0) unresolved.push_back(*body);
  }
  if (!unresolved.empty()) texts.merge(SearchTexts::resolve(session, unresolved));
  // The heads of the window's pages that no statement read with its hits.
  std::vector<std::string> unread;
  for (std::size_t i = from; i < to; ++i) {
    if (heads.pages.count(groups[i].pageUid) == 0) unread.emplace_back(groups[i].pageUid);
  }
  if (!unread.empty()) heads.pages.merge(loadPages(session, unread));

  SearchPage out;
  for (std::size_t i = from; i < to; ++i) {
    const PageHits& group = groups[i];
    const auto page = heads.pages.find(group.pageUid);
    if (page == heads.pages.end()) continue;
    SearchResult result{page->second.uid, page->second.title, {}, SearchKinds::of(page->second), std::nullopt, 0,
                        page->second.isArchived()};
    if (group.hasTitleHit) result.titleRanges = SearchMatch::ranges(QString::fromStdString(page->second.title), query);
    if (const SearchHit* body = group.firstBodyHit) {
      std::optional<std::string> blockUid;
      if (body->kind == "b" && body->ref.size() > kRefPrefixLength) blockUid = body->ref.substr(kRefPrefixLength);
      result.snippet = SearchSnippet::build(textOf(texts, body->ref), query, std::move(blockUid));
    }
    result.moreHits = std::max(0, group.bodyHits - 1);
    out.results.push_back(std::move(result));
  }

  const long long windowEnd = limit ? static_cast<long long>(from) + *limit : 0;
  if (limit && windowEnd < static_cast<long long>(pageCount)) {
    out.hasMore = true;
    return out;
  }

  std::vector<std::string> titleMatched;
  for (const PageHits& group : groups) {
    if (group.hasTitleHit) titleMatched.emplace_back(group.pageUid);
  }
  // Only pages that link to a title match are mentions; without one,
  // nothing needs excluding.
  std::unordered_set<std::string> excluded;
  if (!titleMatched.empty()) {
    excluded.reserve(groups.size());
    for (const PageHits& group : groups) excluded.emplace(group.pageUid);
  }
  std::vector<SearchResult> mentions = mentionResults(session, filters, excluded, titleMatched);
  const std::size_t skip = from > pageCount ? from - pageCount : 0;
  long long take = static_cast<long long>(mentions.size()) - static_cast<long long>(skip);
  if (limit) {
    take = std::min<long long>(take, windowEnd - static_cast<long long>(pageCount) - static_cast<long long>(skip));
  }
  for (long long i = 0; i < take; ++i) out.results.push_back(std::move(mentions[skip + static_cast<std::size_t>(i)]));
  out.hasMore = limit && windowEnd < static_cast<long long>(pageCount + mentions.size());
  return out;
}

}  // namespace vellumo
