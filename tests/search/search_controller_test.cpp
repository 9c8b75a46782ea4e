// The quick search's state holder: debounce, dropped late answers, the
// loading indicator, paging, filters and the recent searches, driven with a
// manual clock and answers the test releases.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "search/recent_searches.h"
#include "search/search_controller.h"
#include "search/search_pages.h"
#include "search/search_source.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/manual_gate.h"
#include "support/manual_time.h"
#include "support/recording_log_sink.h"
#include "support/scoped_time_zone.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;

// Each test sends messages to a real SearchController and reads its state back on the next line.
// Nothing runs by itself: time moves when a test advances the timers, and a query ends when the
// test opens or fails the gate that FakeSource made for it. The queries a controller starts are
// kept in source.calls in the order they began, so a test can hold back one answer, start another
// query and then release them in either order. The fixture owns everything the controller is built
// over and ends the controller first.
Page page(const std::string& uid) {
  Page p;
  p.uid = uid;
  p.title = "Title " + uid;
  return p;
}

SearchResult result(const std::string& uid) {
  SearchResult r;
  r.pageUid = uid;
  r.title = "Title " + uid;
  return r;
}

SearchPage answer(std::vector<std::string> uids, bool hasMore = false) {
  SearchPage out;
  for (const std::string& uid : uids) out.results.push_back(result(uid));
  out.hasMore = hasMore;
  return out;
}

class FakeSource final : public SearchSource {
 public:
  struct Call {
    std::string query;
    SearchFilters filters;
    int offset = 0;
    // Held by pointer, so that a Call can be moved into the deque while its gate stays at one
    // address.
    std::unique_ptr<testing::ManualGate<SearchPage>> gate = std::make_unique<testing::ManualGate<SearchPage>>();
  };
  QCoro::Task<SearchPage> page(QString query, SearchFilters filters, int offset) override {
    // The list names no gate, so the default initializer makes a new one for each call.
    calls.push_back({query.toStdString(), std::move(filters), offset});
    // The gate outlives the wait: calls are never removed.
    testing::ManualGate<SearchPage>* gate = calls.back().gate.get();
    SearchPage found = co_await gate->wait();
    co_return found;
  }
  // Keeps the order of the uids and leaves out those in missing, as for a hit whose page is gone
  // by the time it is looked up.
  QCoro::Task<std::vector<PageWithPath>> pagesWithPaths(std::vector<std::string> uids) override {
    std::vector<PageWithPath> out;
    for (const std::string& uid : uids) {
      // Qualified because the member function page hides the free one in here.
      if (missing.count(uid) == 0) out.emplace_back(vellumo::page(uid), std::vector<std::string>{"Root"});
    }
    co_return out;
  }
  // Gives at most three pages, r0 to r2, however large the limit.
  QCoro::Task<std::vector<PageWithPath>> recentlyVisited(int limit) override {
    if (failRecent) throw std::runtime_error("recent failed");
    std::vector<PageWithPath> out;
    for (int i = 0; i < limit && i < 3; ++i) out.emplace_back(vellumo::page("r" + std::to_string(i)), std::vector<std::string>{});
    co_return out;
  }
  // Grows at the end alone, so an index is the order of starting: calls[1] is the second query.
  std::deque<Call> calls;
  std::set<std::string> missing;
  bool failRecent = false;
};

class SearchControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { controller = std::make_unique<SearchController>(source, recent, clock, timers); }
  // Queries still waiting when a test ends are answered after the
  // controller is gone: their runs end without touching it, and no
  // suspended run is left behind.
  void TearDown() override {
    controller.reset();
    // Gates that a test has already opened or failed have no waiter left and are passed over.
    for (auto& call : source.calls) {
      if (call.gate->waiting() > 0) call.gate->open(SearchPage{});
    }
  }
  // With immediate set the query starts within the call, without the debounce, so source.calls can
  // be read straight after.
  void type(const char* text, bool immediate = false) {
    controller->send(SearchQueryChanged{QString::fromUtf8(text), immediate});
  }
  const SearchState& state() const { return controller->state(); }
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const SearchResultItem& item : state().results) out.push_back(item.result.pageUid);
    return out;
  }

  testing::ManualClock clock;
  // Built on clock, which therefore has to be declared before it; the same holds for preferences
  // and recent.
  testing::ManualTimerSource timers{clock};
  testing::FakePreferenceStore preferences;
  RecentSearches recent{preferences};
  FakeSource source;
  std::unique_ptr<SearchController> controller;
};

// A stored list nested far deeper than the program writes it reads as no
// recent searches, with one warning, never as a crash.
TEST_F(SearchControllerTest, RecentSearchesNestedTooDeeplyReadAsNoneWithAWarning) {
  const std::size_t levels = 300000;
  // The brackets balance, so the depth alone makes this text unreadable.
  preferences.values[RecentSearches::kKey] = std::string(levels, '[') + std::string(levels, ']');
  auto log = std::make_shared<testing::RecordingLogSink>();
  DiagnosticLog::attachSink(log);
  const std::vector<std::string> list = testing::awaitTask(recent.load());
  // The sink is set through a static call and not on this test's objects, so it is taken off here
  // before the test ends.
  DiagnosticLog::attachSink(nullptr);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(log->entries(), std::vector<std::string>{"search/json_too_deep"});
}

TEST_F(SearchControllerTest, TypingWithinTheDebounceRunsOneQueryForTheLastText) {
  type("a");
  timers.advance(100ms);
  type("ab");
  timers.advance(100ms);
  type("abc");
  EXPECT_TRUE(source.calls.empty());
  // "abc" came at 200 ms, so this is 349 ms. The waits of "a" and "ab" would have ended at 150 and
  // 250 ms; no call by now shows that each new text starts the wait again.
  timers.advance(149ms);
  EXPECT_TRUE(source.calls.empty());
  timers.advance(1ms);
  ASSERT_EQ(source.calls.size(), 1u);
  EXPECT_EQ(source.calls[0].query, "abc");
  EXPECT_EQ(state().status, SearchStatus::loading);
  // Opening the gate carries the query through to the new state within this call.
  source.calls[0].gate->open(answer({"p1", "p2"}, true));
  EXPECT_EQ(state().status, SearchStatus::ready);
  EXPECT_EQ(shown(), (std::vector<std::string>{"p1", "p2"}));
  EXPECT_TRUE(state().hasMore);
  // The path is not part of the answer; it comes from pagesWithPaths.
  EXPECT_EQ(state().results[0].path, std::vector<std::string>{"Root"});
}

TEST_F(SearchControllerTest, ClearingTheFieldDropsTheLateAnswer) {
  type("tea", true);
  ASSERT_EQ(source.calls.size(), 1u);
  // Blank text counts as an empty field and takes effect at once, without the debounce, while the
  // query for "tea" is still waiting.
  type("  ");
  EXPECT_EQ(state().status, SearchStatus::idle);
  source.calls[0].gate->open(answer({"p1"}));
  EXPECT_EQ(state().status, SearchStatus::idle);
  EXPECT_TRUE(state().results.empty());
}

TEST_F(SearchControllerTest, TheLoadingIndicatorOnlyAfterThreeHundredMilliseconds) {
  type("fast", true);
  timers.advance(299ms);
  source.calls[0].gate->open(answer({"p1"}));
  // Now 309 ms after the start: the indicator must not come up for a query answered at 299 ms.
  timers.advance(10ms);
  EXPECT_FALSE(state().showLoading);

  type("slow", true);
  EXPECT_TRUE(state().results.size() == 1);  // the previous results stay while loading
  timers.advance(300ms);
  EXPECT_TRUE(state().showLoading);
  source.calls[1].gate->open(answer({"p2"}));
  EXPECT_FALSE(state().showLoading);
  EXPECT_EQ(shown(), std::vector<std::string>{"p2"});
}

TEST_F(SearchControllerTest, AFailedQueryIsAnErrorAndRetryRunsAgain) {
  testing::LogCapture log;
  type("tea", true);
  source.calls[0].gate->fail(std::make_exception_ptr(SearchException()));
  EXPECT_EQ(state().status, SearchStatus::error);
  EXPECT_TRUE(state().results.empty());
  // SearchPages logged it already.
  EXPECT_TRUE(log.entries().empty());
  controller->send(SearchRetry{});
  // The clock has not moved, so a retry skips the debounce.
  ASSERT_EQ(source.calls.size(), 2u);
  source.calls[1].gate->open(answer({"p1"}));
  EXPECT_EQ(state().status, SearchStatus::ready);
}

TEST_F(SearchControllerTest, FiltersRunAtOnceOnlyWithAQueryAndACollectionSearchesItsEntries) {
  controller->send(SearchFiltersChanged{.kind = std::optional<SearchKind>(SearchKind::page)});
  EXPECT_TRUE(source.calls.empty());
  EXPECT_EQ(state().activeFilterCount(), 1);
  type("tea", true);
  controller->send(SearchFiltersChanged{.collection = std::optional<Page>(page("c1")), .includeArchived = true});
  ASSERT_EQ(source.calls.size(), 2u);
  // The collection decides the kind searched: entries, although the page kind was chosen before.
  EXPECT_EQ(source.calls[1].filters.kinds, std::vector<SearchKind>{SearchKind::entry});
  EXPECT_EQ(source.calls[1].filters.collectionUid, "c1");
  EXPECT_TRUE(source.calls[1].filters.includeArchived);
  // The second message does not name the kind, which stays set: one filter from before and two new
  // ones make 3.
  EXPECT_EQ(state().activeFilterCount(), 3);
  // The first answer belongs to an older request.
  source.calls[0].gate->open(answer({"old"}));
  EXPECT_EQ(state().status, SearchStatus::loading);
  source.calls[1].gate->open(answer({"new"}));
  EXPECT_EQ(shown(), std::vector<std::string>{"new"});
}

TEST_F(SearchControllerTest, EditedTodayStartsAtLocalMidnight) {
  // Midnight depends on the local zone, so the zone is fixed for the expected values to hold on
  // every machine.
  testing::ScopedTimeZone zone("Europe/Berlin");
  // 2026-03-29 10:00 in Berlin, the day the clocks go forward.
  clock.setMs(1774771200000);
  SearchState s;
  s.edited = SearchEdited::today;
  // The clock shows 10:00, but only nine hours have passed since midnight because one was skipped.
  // Taking ten hours off would land an hour too early.
  const std::int64_t today = s.toFilters(clock.now()).editedSince->time_since_epoch().count();
  EXPECT_EQ(today, 1774738800000);  // 2026-03-29 00:00 +01:00
  // Today counts as one of the seven days, so the start is six midnights back: 1774738800000 - 6 *
  // 86400000 = 1774220400000.
  s.edited = SearchEdited::last7;
  EXPECT_EQ(s.toFilters(clock.now()).editedSince->time_since_epoch().count(), 1774220400000);  // 03-23 00:00 +01:00
  s.edited = SearchEdited::any;
  EXPECT_FALSE(s.toFilters(clock.now()).editedSince.has_value());
}

TEST_F(SearchControllerTest, LoadMoreAppendsNewPagesOnceAndDropsPagesThatAreGone) {
  type("tea", true);
  source.calls[0].gate->open(answer({"p1", "p2"}, true));
  controller->send(SearchLoadMore{});
  controller->send(SearchLoadMore{});  // one at a time
  ASSERT_EQ(source.calls.size(), 2u);
  // The next page starts after the two results already held.
  EXPECT_EQ(source.calls[1].offset, 2);
  EXPECT_TRUE(state().loadingMore);
  // Set before the gate opens, because the pages are looked up once the answer is in.
  source.missing.insert("p4");
  // p2 is already shown and p4 has no page any more, so p3 is the only one added.
  source.calls[1].gate->open(answer({"p2", "p3", "p4"}, false));
  EXPECT_EQ(shown(), (std::vector<std::string>{"p1", "p2", "p3"}));
  EXPECT_FALSE(state().hasMore);
  EXPECT_FALSE(state().loadingMore);
  // With hasMore false this starts no query.
  controller->send(SearchLoadMore{});
  EXPECT_EQ(source.calls.size(), 2u);
}

TEST_F(SearchControllerTest, RecentSearchesAndRecentPages) {
  controller->send(SearchOpened{});
  EXPECT_TRUE(state().recentsLoaded);
  EXPECT_EQ(state().recentPages.size(), 3u);
  type("tea", true);
  controller->send(SearchRememberQuery{});
  type("Tea", true);
  controller->send(SearchRememberQuery{});
  // The two spellings differ only in case and count as one search; the later one is kept.
  EXPECT_EQ(state().recentSearches, std::vector<std::string>{"Tea"});
  EXPECT_EQ(preferences.values[RecentSearches::kKey], R"(["Tea"])");
  // With "Tea" these make twelve searches. The list keeps the newest ten, q10 down to q1, so "Tea"
  // and q0 fall out.
  for (int i = 0; i < 11; ++i) testing::awaitTask(recent.remember("q" + std::to_string(i)));
  const std::vector<std::string> list = testing::awaitTask(recent.load());
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list.front(), "q10");
  EXPECT_EQ(list.back(), "q1");
  const int writes = preferences.writeCount;
  testing::awaitTask(recent.remember("   "));
  // Blank text is not stored, and the list is not even written again.
  EXPECT_EQ(preferences.writeCount, writes);
  controller->send(SearchClearRecent{});
  EXPECT_TRUE(state().recentSearches.empty());
  // Clearing stores an empty list under the key.
  EXPECT_EQ(preferences.values[RecentSearches::kKey], "[]");
}

TEST_F(SearchControllerTest, StoredRecentSearchesThatCannotBeReadAreEmpty) {
  testing::LogCapture log;
  // In the last value a single element that is no string spoils the whole list: "a" is not kept.
  for (const char* stored : {"not json", R"({"a":1})", R"(["a", 3])"}) {
    preferences.values[RecentSearches::kKey] = stored;
    EXPECT_TRUE(testing::awaitTask(recent.load()).empty()) << stored;
  }
  // Three failed loads through the same RecentSearches leave one entry between them.
  EXPECT_EQ(log.entries(), std::vector<std::string>{"search/recent_searches_unreadable"});
}

TEST_F(SearchControllerTest, NothingIsTouchedAfterTheControllerIsGone) {
  type("tea", true);
  // Leaves both kinds of pending work behind: a query waiting for its answer and a text waiting
  // out its debounce.
  type("tea2");
  controller.reset();
  timers.advance(1s);  // the debounce fires into nothing
  source.calls[0].gate->open(answer({"p1"}));
  // Still the one call for "tea": the debounce of "tea2" started no query.
  EXPECT_EQ(source.calls.size(), 1u);
}

}  // namespace
}  // namespace vellumo
