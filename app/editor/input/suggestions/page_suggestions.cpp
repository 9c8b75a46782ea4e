/*
 * Finds the pages to offer for a page link and turns them into suggestions. call wraps candidates,
 * which picks pages from recent visits or from a search; call then filters them, or answers with
 * an empty list after an exception. Both coroutines take their strings by value, so these stay
 * alive across the suspension points.
 */
#include "editor/input/suggestions/page_suggestions.h"

#include <algorithm>
#include <exception>

#include "log/diagnostic_log.h"
#include "log/stack_trace.h"

namespace vellumo {

namespace {

// The page uids of `results`, title hits first, without `current` and
// without repeats, at most `limit`.
std::vector<std::string> suggestedUids(const std::vector<SearchResult>& results, const std::string& current,
                                       std::size_t limit) {
  std::vector<std::string> out;
  // The first pass skips results without title ranges, the second skips those with them, so the
  // search's order holds within each group.
  for (const bool titleHits : {true, false}) {
    for (const SearchResult& result : results) {
      if (result.titleRanges.empty() == titleHits || result.pageUid == current) continue;
      if (std::find(out.begin(), out.end(), result.pageUid) != out.end()) continue;
      if (out.size() < limit) out.push_back(result.pageUid);
    }
  }
  return out;
}

}  // namespace

QCoro::Task<std::vector<PageWithPath>> PageSuggestions::candidates(QString query, std::string currentPageUid) {
  if (query.trimmed().isEmpty()) {
    // One extra is requested because the current page may be among them: 9 fetched less that page
    // still leaves 8.
    std::vector<PageWithPath> recent = co_await source_.recentlyVisited(kMaxSuggestions + 1);
    std::erase_if(recent, [&](const PageWithPath& page) { return page.first.uid == currentPageUid; });
    // When the current page was not among them, the extra one is cut off here.
    if (recent.size() > kMaxSuggestions) recent.resize(kMaxSuggestions);
    co_return recent;
  }
  const SearchPage found = co_await source_.page(query, SearchFilters{}, 0);
  std::vector<std::string> uids = suggestedUids(found.results, currentPageUid, kMaxSuggestions);
  std::vector<PageWithPath> pages = co_await source_.pagesWithPaths(std::move(uids));
  co_return pages;
}

QCoro::Task<std::vector<PageSuggestion>> PageSuggestions::call(QString query, std::string currentPageUid) {
  std::vector<PageWithPath> pages;
  std::exception_ptr error;
  try {
    pages = co_await candidates(std::move(query), std::move(currentPageUid));
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    DiagnosticLog::record("mention", error, StackTrace::capture(1));
    co_return std::vector<PageSuggestion>{};
  }
  std::vector<PageSuggestion> out;
  for (auto& [page, path] : pages) {
    if (page.trashedAt || page.archivedAt || page.isTemplate) continue;
    out.push_back(PageSuggestion{page.uid, page.title, page.icon, std::move(path)});
  }
  co_return out;
}

}  // namespace vellumo
