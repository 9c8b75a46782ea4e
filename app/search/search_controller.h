// SearchController: the state holder of the quick search.
//
// Every new query takes a fresh request number; an answer that arrives for
// an older number is dropped, so the user only ever sees the answer to what
// the field holds now. Typing waits kDebounce after the last change; the
// loading indicator is allowed only once a query has run for kSlowQuery;
// results come kPageSize at a time. Load more keeps the current number, so
// a query started meanwhile voids its answer.
//
// No failure leaves the controller: a failed query is status error with no
// results, a failed load-more ends paging, failed recents are empty. After
// close() (or destruction) nothing more is emitted, timers do nothing and
// pending reads end without touching the controller. UI thread only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "diagnostics/perf_span.h"
#include "platform/state_holder.h"
#include "search/search_state.h"

namespace vellumo {

class Clock;
class PendingTimer;
class RecentSearches;
class SearchSource;
class TimerSource;

class SearchController : public StateHolder<SearchState> {
 public:
  static constexpr std::chrono::milliseconds kDebounce{150};
  static constexpr std::chrono::milliseconds kSlowQuery{300};
  static constexpr int kRecentPages = 8;

  using TraceStarter = std::function<std::shared_ptr<PerfSpan>(PerfTrace)>;

  // Borrows all but `startTrace`, which must outlive this object; without
  // `startTrace` nothing is traced.
  SearchController(SearchSource& source, RecentSearches& recent, const Clock& clock, TimerSource& timers,
                   TraceStarter startTrace = {});
  ~SearchController();

  void send(SearchOpened event);
  void send(SearchQueryChanged event);
  void send(SearchFiltersChanged event);
  void send(SearchLoadMore event);
  void send(SearchRetry event);
  void send(SearchRememberQuery event);
  void send(SearchClearRecent event);

  // Stops every further emission.
  void close();
  bool isOpen() const { return open_; }

 private:
  void rerun();
  void startRun(int request);
  QCoro::Task<void> run(int request);
  QCoro::Task<void> loadMore();
  QCoro::Task<void> opened();
  QCoro::Task<void> remember();
  QCoro::Task<void> clearRecent();
  QCoro::Task<std::vector<SearchResultItem>> enrich(std::vector<SearchResult> results);
  void slowQuery(int request);
  bool current(int request) const { return open_ && request == requests_; }
  template <typename F>
  void update(F change) {
    SearchState next = state();
    change(next);
    setState(std::move(next));
  }

  SearchSource& source_;
  RecentSearches& recent_;
  const Clock& clock_;
  TimerSource& timers_;
  TraceStarter startTrace_;
  int requests_ = 0;
  bool open_ = true;
  std::unique_ptr<PendingTimer> debounce_;
  std::unique_ptr<PendingTimer> slow_;
};

}  // namespace vellumo
