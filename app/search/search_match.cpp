/*
 * Finds where a query's tokens occur in a text and cuts the snippet shown for a hit. Matching runs
 * on a folded copy, and its offsets are mapped back to the source before ranges are merged. The
 * snippet is cut around the first merged range; other ranges are kept only if they fit in that
 * cut.
 */
#include "search/search_match.h"

#include <algorithm>

#include "model/search_text/search_query.h"
#include "model/search_text/search_text.h"

namespace vellumo {

std::vector<MatchRange> SearchMatch::ranges(const QString& source, const SearchQuery& query) {
  const FoldedText folded = SearchText::fold(source);
  std::vector<MatchRange> found;
  for (const QString& token : query.tokens()) {
    const int length = static_cast<int>(token.size());
    qsizetype from = 0;
    while (true) {
      const qsizetype at = folded.text.indexOf(token, from);
      if (at < 0) break;
      const int i = static_cast<int>(at);
      found.emplace_back(folded.sourceStart(i), folded.sourceEnd(i + length));
      // Resuming after the match gives "aa" one hit in "aaa". Tokens must not be empty, or the
      // search would not advance.
      from = at + length;
    }
  }
  std::sort(found.begin(), found.end(), [](const MatchRange& a, const MatchRange& b) { return a.first < b.first; });
  std::vector<MatchRange> merged;
  for (const MatchRange& range : found) {
    // With starts sorted, only the last merged range needs comparing: {0,3} and {3,5} become
    // {0,5}, while {0,6} then {2,4} stays {0,6}.
    if (!merged.empty() && merged.back().second >= range.first) {
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

std::pair<QString, int> SearchMatch::window(const QString& text, int start, int end) {
  const int length = static_cast<int>(text.size());
  int cutStart = std::max(0, start - kBefore);
  int cutEnd = std::min(length, end + kAfter);
  if (cutStart > 0 && cutStart < length && text[cutStart].isLowSurrogate()) --cutStart;
  if (cutEnd > 0 && cutEnd < length && text[cutEnd].isLowSurrogate()) ++cutEnd;
  // A start far past the text, say 100 with length 10, gives 40 and 10; raising the end makes the
  // cut empty.
  cutEnd = std::max(cutEnd, cutStart);
  return {text.mid(cutStart, cutEnd - cutStart), cutStart};
}

SearchSnippet SearchSnippet::build(const QString& source, const SearchQuery& query,
                                   std::optional<std::string> blockUid) {
  const std::vector<MatchRange> all = SearchMatch::ranges(source, query);
  const MatchRange first = all.empty() ? MatchRange{0, 0} : all.front();
  auto [cut, cutStart] = SearchMatch::window(source, first.first, first.second);
  SearchSnippet snippet;
  const int cutEnd = cutStart + static_cast<int>(cut.size());
  for (const MatchRange& range : all) {
    // A range that crosses an edge of the cut is dropped, not clipped.
    if (range.first >= cutStart && range.second <= cutEnd) {
      snippet.ranges.emplace_back(range.first - cutStart, range.second - cutStart);
    }
  }
  snippet.text = std::move(cut);
  snippet.start = cutStart;
  snippet.blockUid = std::move(blockUid);
  return snippet;
}

std::string SearchSql::placeholders(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += i == 0 ? "?" : ", ?";
  return out;
}

}  // namespace vellumo
