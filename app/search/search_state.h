// SearchState: what the quick search shows, and the events it is sent.
#pragma once

#include <QtCore/QString>

#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "search/search_filters.h"
#include "search/search_repository.h"
#include "store/pages/page.h"

namespace vellumo {

// In this order; the value names are the text form ("SearchEdited.today").
enum class SearchEdited { any, today, last7, last30 };
enum class SearchStatus { idle, loading, ready, error };

struct SearchResultItem {
  SearchResult result;
  Page page;
  std::vector<std::string> path;  // ancestor titles, root first
  friend bool operator==(const SearchResultItem&, const SearchResultItem&) = default;
};

struct RecentPageItem {
  Page page;
  std::vector<std::string> path;
  friend bool operator==(const RecentPageItem&, const RecentPageItem&) = default;
};

struct SearchState {
  QString query;  // as typed
  std::optional<SearchKind> kind;
  std::optional<Page> collection;  // restricts the search to its entries
  SearchEdited edited = SearchEdited::any;
  bool includeArchived = false;
  SearchStatus status = SearchStatus::idle;
  std::vector<SearchResultItem> results;
  bool hasMore = false;
  bool loadingMore = false;
  bool showLoading = false;  // the current query has been loading for a while
  std::vector<std::string> recentSearches;  // newest first
  std::vector<RecentPageItem> recentPages;
  bool recentsLoaded = false;

  bool hasQuery() const { return !query.trimmed().isEmpty(); }
  // A kind, a collection, an edited filter and archived pages each count.
  int activeFilterCount() const;
  // The filters of a search run at `now`: a collection searches its entries
  // whatever the kind says; the edited filters start at local midnight of
  // today, of 6 days before and of 29 days before.
  SearchFilters toFilters(Clock::TimePoint now) const;

  friend bool operator==(const SearchState&, const SearchState&) = default;
};

const char* searchEditedName(SearchEdited edited);
const char* searchStatusName(SearchStatus status);

// The palette opened.
struct SearchOpened {};
// The text changed; `immediate` on submit and when a recent search is chosen.
struct SearchQueryChanged {
  QString text;
  bool immediate = false;
};
// An absent field keeps the state's value; an inner none clears it.
struct SearchFiltersChanged {
  std::optional<std::optional<SearchKind>> kind;
  std::optional<std::optional<Page>> collection;
  std::optional<SearchEdited> edited;
  std::optional<bool> includeArchived;
};
struct SearchLoadMore {};
struct SearchRetry {};
struct SearchRememberQuery {};
struct SearchClearRecent {};

}  // namespace vellumo
