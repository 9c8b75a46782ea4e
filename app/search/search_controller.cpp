/*
 * Turns search events into asynchronous reads and publishes their outcomes as new states. A query
 * goes from send through the debounce timer, or straight through rerun, to run, which reads the
 * first page of hits, has enrich attach their pages and replaces the results; loadMore appends to
 * them. requests_ ties these together: run and loadMore hold the number they began with and check
 * it with current() after their reads, before changing the state. The coroutines run in scope(),
 * which close() ends after dropping both timers.
 */
#include "search/search_controller.h"

#include <unordered_map>
#include <unordered_set>

#include "log/diagnostic_log.h"
#include "log/stack_trace.h"
#include "platform/clock.h"
#include "platform/timer_source.h"
#include "search/recent_searches.h"
#include "search/search_pages.h"
#include "search/search_source.h"

namespace vellumo {

namespace {

// SearchPages has logged its own failures already.
void logUnlessLogged(const std::exception& error) {
  if (dynamic_cast<const SearchException*>(&error) == nullptr) {
    DiagnosticLog::record("search", error, StackTrace::capture(1));
  }
}

}  // namespace

SearchController::SearchController(SearchSource& source, RecentSearches& recent, const Clock& clock,
                                   TimerSource& timers, TraceStarter startTrace)
    : source_(source), recent_(recent), clock_(clock), timers_(timers), startTrace_(std::move(startTrace)) {
  // An empty starter is replaced by one that hands out a no-op span, so run can use its trace
  // without a null check.
  if (!startTrace_) startTrace_ = [](PerfTrace) { return NoopPerfSpan::instance(); };
}

SearchController::~SearchController() { close(); }

void SearchController::close() {
  // From here current() is false for every request number, so whatever still resumes leaves the
  // state alone.
  open_ = false;
  debounce_.reset();
  slow_.reset();
  scope().end();
}

void SearchController::send(SearchOpened) { scope().start(opened(), "search"); }

void SearchController::send(SearchQueryChanged event) {
  if (!open_) return;
  debounce_.reset();
  update([&](SearchState& s) { s.query = event.text; });
  if (!event.text.trimmed().isEmpty()) {
    if (event.immediate) {
      rerun();
      return;
    }
    // The number goes up at the keystroke, not when the delay ends, so an answer to the previous
    // text is already void while the debounce waits.
    const int request = ++requests_;
    debounce_ = timers_.start(kDebounce, scope().bind([this, request] { startRun(request); }));
    return;
  }
  ++requests_;  // drops whatever is in flight
  slow_.reset();
  update([](SearchState& s) {
    s.status = SearchStatus::idle;
    s.results.clear();
    s.hasMore = false;
    s.loadingMore = false;
    s.showLoading = false;
  });
}

void SearchController::send(SearchFiltersChanged event) {
  if (!open_) return;
  // A field the event leaves unset keeps its present value, so one filter can change without the
  // others being sent again.
  update([&](SearchState& s) {
    if (event.kind) s.kind = *event.kind;
    if (event.collection) s.collection = *event.collection;
    if (event.edited) s.edited = *event.edited;
    if (event.includeArchived) s.includeArchived = *event.includeArchived;
  });
  // Filters skip the debounce. Without a query they are just stored, and the next run picks them
  // up through toFilters.
  if (state().hasQuery()) rerun();
}

void SearchController::send(SearchLoadMore) { scope().start(loadMore(), "search"); }
void SearchController::send(SearchRetry) {
  if (open_) rerun();
}
void SearchController::send(SearchRememberQuery) { scope().start(remember(), "search"); }
void SearchController::send(SearchClearRecent) { scope().start(clearRecent(), "search"); }

void SearchController::rerun() {
  // A delay still pending would start a run under an older number, which run refuses; dropping it
  // here spares the wake-up.
  debounce_.reset();
  startRun(++requests_);
}

void SearchController::startRun(int request) { scope().start(run(request), "search"); }

QCoro::Task<void> SearchController::run(int request) {
  // The number may have been overtaken before this run got going, and an empty query has nothing
  // to read.
  if (!current(request) || !state().hasQuery()) co_return;
  update([](SearchState& s) {
    s.status = SearchStatus::loading;
    // A load-more that this run made void returns without clearing its own flag, so it is cleared
    // here; otherwise loadMore would go on refusing.
    s.loadingMore = false;
    s.showLoading = false;
  });
  slow_ = timers_.start(kSlowQuery, scope().bind([this, request] { slowQuery(request); }));
  // Taken before the first wait, so the trace describes the filters this run started with even if
  // the state changes meanwhile.
  const YesNo filtered = yesNo(state().activeFilterCount() > 0);
  const std::shared_ptr<PerfSpan> trace = startTrace_(PerfTrace::searchQuery);
  // The query and filters are copied into the coroutine, because the state can move on while the
  // read is pending and the lambda below refers to them.
  QString query = state().query;
  SearchFilters filters = state().toFilters(clock_.now());
  try {
    const std::shared_ptr<PerfSpan> segment = trace->child(PerfSegment::ftsQuery);
    SearchPage page = co_await scope().await([&] { return source_.page(query, filters, 0); });
    segment->finish();
    // Counted before the results are moved into enrich, which may also drop some: the trace
    // reports what the query found, not what is shown.
    const std::size_t found = page.results.size();
    std::vector<SearchResultItem> items = co_await scope().await([&] { return enrich(std::move(page.results)); });
    if (!current(request)) co_return;  // a newer query owns the screen; this trace stays open
    // Must follow the check above: once a newer run has started, slow_ holds that run's timer.
    slow_.reset();
    update([&](SearchState& s) {
      s.status = SearchStatus::ready;
      s.results = std::move(items);
      s.hasMore = page.hasMore;
      s.showLoading = false;
    });
    trace->finish(PerfOutcome::ok, {{PerfAttribute::resultsBucket, resultsBucket(static_cast<std::int64_t>(found), page.hasMore)},
                                    {PerfAttribute::filters, filtered}});
  } catch (const std::exception& error) {
    // A failure closes the trace and is logged even when the run is outdated; only the state
    // change depends on the number.
    trace->finish(PerfOutcome::error, {{PerfAttribute::filters, filtered}});
    logUnlessLogged(error);
    if (!current(request)) co_return;
    slow_.reset();
    update([](SearchState& s) {
      s.status = SearchStatus::error;
      s.results.clear();
      s.hasMore = false;
      s.showLoading = false;
    });
  }
}

void SearchController::slowQuery(int request) {
  // The delay may end after the answer came or after a newer query took over; neither may turn the
  // indicator on.
  if (!current(request) || state().status != SearchStatus::loading) return;
  update([](SearchState& s) { s.showLoading = true; });
}

// Joins hits to their pages by uid while keeping the order of the hits, whatever order the pages
// come back in.
QCoro::Task<std::vector<SearchResultItem>> SearchController::enrich(std::vector<SearchResult> results) {
  std::vector<SearchResultItem> items;
  if (results.empty()) co_return items;
  std::vector<std::string> uids;
  for (const SearchResult& result : results) uids.push_back(result.pageUid);
  std::vector<PageWithPath> pages = co_await scope().await([&] { return source_.pagesWithPaths(std::move(uids)); });
  std::unordered_map<std::string, PageWithPath*> byUid;
  // The map points into pages, which must therefore stay unchanged until the loop below is done.
  for (PageWithPath& entry : pages) byUid.emplace(entry.first.uid, &entry);
  for (SearchResult& result : results) {
    const auto found = byUid.find(result.pageUid);
    if (found == byUid.end()) continue;  // deleted between the search and the load
    // The page and its path are copied rather than moved, since several hits may name the same
    // page.
    items.push_back({std::move(result), found->second->first, found->second->second});
  }
  co_return items;
}

QCoro::Task<void> SearchController::loadMore() {
  if (!open_ || !state().hasMore || state().loadingMore || state().status != SearchStatus::ready) co_return;
  // Read without raising it: two waits follow, and a query started during either one makes this
  // number outdated.
  const int request = requests_;
  update([](SearchState& s) { s.loadingMore = true; });
  QString query = state().query;
  SearchFilters filters = state().toFilters(clock_.now());
  // Counts the items shown: with 20 on screen the next read starts at offset 20.
  const int offset = static_cast<int>(state().results.size());
  try {
    SearchPage page = co_await scope().await([&] { return source_.page(query, filters, offset); });
    std::unordered_set<std::string> shown;
    for (const SearchResultItem& item : state().results) shown.insert(item.result.pageUid);
    std::vector<SearchResult> fresh;
    for (SearchResult& result : page.results) {
      // insert reports false for a uid already present, so a page is skipped whether it is on
      // screen or came earlier in this same answer.
      if (shown.insert(result.pageUid).second) fresh.push_back(std::move(result));
    }
    std::vector<SearchResultItem> items = co_await scope().await([&] { return enrich(std::move(fresh)); });
    if (!current(request)) co_return;
    update([&](SearchState& s) {
      for (SearchResultItem& item : items) s.results.push_back(std::move(item));
      s.hasMore = page.hasMore;
      s.loadingMore = false;
    });
  } catch (const std::exception& error) {
    logUnlessLogged(error);
    if (!current(request)) co_return;
    update([](SearchState& s) {
      s.loadingMore = false;
      // Stops further attempts after a failure; the results already shown stay, and a new run sets
      // the flag afresh.
      s.hasMore = false;
    });
  }
}

QCoro::Task<void> SearchController::opened() {
  std::vector<std::string> searches = co_await scope().await([&] { return recent_.load(); });
  std::vector<RecentPageItem> pages;
  try {
    std::vector<PageWithPath> recent = co_await scope().await([&] { return source_.recentlyVisited(kRecentPages); });
    // Failure here leaves the page list empty but still lets the recent searches through, and
    // recentsLoaded is set either way.
    for (PageWithPath& entry : recent) pages.push_back({std::move(entry.first), std::move(entry.second)});
  } catch (const std::exception& error) {
    DiagnosticLog::record("search", error, StackTrace::capture(1));
  }
  if (!open_) co_return;
  update([&](SearchState& s) {
    s.recentSearches = std::move(searches);
    s.recentPages = std::move(pages);
    s.recentsLoaded = true;
  });
}

QCoro::Task<void> SearchController::remember() {
  if (!open_ || !state().hasQuery()) co_return;
  std::string text = state().query.toStdString();
  std::vector<std::string> list = co_await scope().await([&] { return recent_.remember(std::move(text)); });
  if (!open_) co_return;
  update([&](SearchState& s) { s.recentSearches = std::move(list); });
}

QCoro::Task<void> SearchController::clearRecent() {
  co_await scope().await([&] { return recent_.clear(); });
  if (!open_) co_return;
  // Reached even when the write failed, as RecentSearches logs that instead of throwing; the shown
  // list is emptied regardless.
  update([](SearchState& s) { s.recentSearches.clear(); });
}

}  // namespace vellumo
