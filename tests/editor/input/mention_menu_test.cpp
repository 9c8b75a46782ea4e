// The "[[" menu's state: the debounced, numbered suggestion requests, the
// rows it shows for a query and its answer, and its keys.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/engine/completion.h"
#include "editor/input/inline_menu_texts.h"
#include "editor/input/mention_menu_state.h"
#include "support/manual_time.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;

// The path becomes the subtitle of the page's row, its titles joined by "›"; a page without a path
// gets no subtitle.
PageSuggestion mentionPage(const std::string& uid, const std::string& title, std::vector<std::string> path = {}) {
  return PageSuggestion{uid, title, std::nullopt, std::move(path)};
}

// Answers every query with the pages whose title contains it; a held
// request waits until release() lets it finish.
struct PageCatalogue {
  std::vector<PageSuggestion> pages;
  // Filled before the hold and fail switches are looked at, so it lists requests as they start,
  // not as they are answered.
  std::vector<QString> asked;
  bool hold = false;
  // One gate per held request, in the order asked. The unique_ptr keeps a Completion at its
  // address while the vector grows, since a suspended request is waiting on it.
  std::vector<std::unique_ptr<Completion>> gates;
  // Read after the gate opens, so a held request fails or succeeds by the value at its release.
  bool fail = false;

  // Keeps the order of pages. The query is trimmed, and a blank one matches every page because any
  // title contains the empty string; "Pla" finds Plan and Plants, "plant" finds Plants alone.
  std::vector<PageSuggestion> matching(const QString& query) const {
    std::vector<PageSuggestion> out;
    for (const auto& page : pages) {
      if (QString::fromStdString(page.title).contains(query.trimmed(), Qt::CaseInsensitive)) out.push_back(page);
    }
    return out;
  }
  // The tests read the menu right after this call, so they count on the waiting request running on
  // before complete() returns. An index without a gate throws from at().
  void release(std::size_t index) { gates.at(index)->complete(); }
};

// The query is taken by value because it must live in the coroutine's frame across the wait. The
// catalogue is a plain pointer and has to outlive the request. Without hold nothing suspends, so
// the answer is there when the call returns.
QCoro::Task<std::vector<PageSuggestion>> answerFrom(PageCatalogue* catalogue, QString query) {
  catalogue->asked.push_back(query);
  if (catalogue->hold) {
    catalogue->gates.push_back(std::make_unique<Completion>());
    co_await catalogue->gates.back()->wait();
  }
  if (catalogue->fail) throw std::runtime_error("search failed");
  co_return catalogue->matching(query);
}

class MentionMenuTest : public ::testing::Test {
 protected:
  // Requests still waiting finish (into menus that are gone).
  void TearDown() override {
    // Runs while the catalogue still exists, which a resumed request reads for its answer. Gates a
    // test has already released are completed a second time here.
    for (auto& gate : catalogue.gates) gate->complete();
  }
  MentionMenuState makeState() {
    return MentionMenuState([this](QString query) { return answerFrom(&catalogue, std::move(query)); }, timers,
                            InlineMenuTexts::english().mention, [this] { ++changes; });
  }
  // Writes a row as "key: text (subtitle) *", with the star on the highlighted row, so that one
  // comparison covers content, order and highlight.
  static std::vector<std::string> described(const MentionMenuState& state) {
    std::vector<std::string> out;
    for (const auto& row : state.rows()) {
      std::string text = row.key.toStdString() + ": " + row.text.toStdString();
      if (!row.subtitle.isEmpty()) text += " (" + row.subtitle.toStdString() + ")";
      if (row.highlighted) text += " *";
      out.push_back(text);
    }
    return out;
  }

  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  // The empty last title in the path and the title of two spaces both have to show up as
  // "Untitled" in the rows.
  PageCatalogue catalogue{{mentionPage("plan", "Plan", {"Work", ""}), mentionPage("plants", "Plants"),
                           mentionPage("blank", "  ")}};
  int changes = 0;
};

// The queries change at 0, 100 and 200 ms, so the one request for "Pla" is due at 320 ms: nothing
// is asked at 319, and one more millisecond sends it.
TEST_F(MentionMenuTest, AsksAtOnceThen120MillisecondsAfterTheLastChange) {
  MentionMenuState state = makeState();
  state.open("");
  EXPECT_EQ(catalogue.asked, (std::vector<QString>{""}));
  state.setQuery("P");
  timers.advance(100ms);
  state.setQuery("Pl");
  timers.advance(100ms);
  state.setQuery("Pla");
  timers.advance(119ms);
  EXPECT_EQ(catalogue.asked.size(), 1u);  // each change restarted the wait
  timers.advance(1ms);
  EXPECT_EQ(catalogue.asked, (std::vector<QString>{"", "Pla"}));
  EXPECT_EQ(state.requests(), 2);
  EXPECT_EQ(state.suggestions().size(), 2u);

  // The same query again asks nothing; a closed menu asks nothing.
  state.setQuery("Pla");
  timers.advance(200ms);
  state.setQuery("Plan");
  // Closing drops the wait that "Plan" has just started, so the later advance finds nothing to
  // send.
  state.close();
  timers.advance(200ms);
  EXPECT_EQ(catalogue.asked.size(), 2u);
}

TEST_F(MentionMenuTest, OnlyTheLatestAnswerOfAShownMenuIsApplied) {
  // Set before open(), which asks at once; the request for "Pl" therefore waits at gate 0 and the
  // one for "Plant" at gate 1.
  catalogue.hold = true;
  MentionMenuState state = makeState();
  state.open("Pl");
  state.setQuery("Plant");
  timers.advance(120ms);
  ASSERT_EQ(catalogue.gates.size(), 2u);
  catalogue.release(1);  // the latest answers first
  EXPECT_EQ(state.suggestions().size(), 1u);
  // The answer to "Pl" would bring two pages, so a count still at one shows it was not applied.
  catalogue.release(0);  // the stale one is dropped
  EXPECT_EQ(state.suggestions().size(), 1u);
  EXPECT_EQ(state.suggestions()[0].uid, "plants");

  state.setQuery("Pl");
  timers.advance(120ms);
  state.close();
  catalogue.release(2);  // answered after the menu closed
  EXPECT_EQ(state.suggestions().size(), 1u);
}

// A request that throws still counts as loaded. The note row can't be highlighted, so the
// highlight falls on the first create row.
TEST_F(MentionMenuTest, AFailedLoadLeavesOnlyTheCreateRows) {
  catalogue.fail = true;
  MentionMenuState state = makeState();
  state.open("Plan");
  EXPECT_TRUE(state.loaded());
  EXPECT_EQ(described(state), (std::vector<std::string>{"mention-note: No page with that name.",
                                                        "mention-create: Create page \"Plan\" *",
                                                        "mention-create-subpage: Create as subpage"}));
}

// A blank query lists the pages under a heading and offers no creation. Other queries add the two
// create rows, with the title trimmed: " Zebra " offers "Zebra". The note about a missing page
// needs an answer, so it is absent while the request is still held.
TEST_F(MentionMenuTest, RowsForEachQuery) {
  const struct {
    const char* query;
    bool answered;
    std::vector<std::string> rows;
  } cases[] = {
      {"", false, {}},
      {"", true, {"mention-recent: Recent pages", "mention-plan: Plan (Work \u203a Untitled) *", "mention-plants: Plants",
                  "mention-blank: Untitled"}},
      {"   ", true, {"mention-recent: Recent pages", "mention-plan: Plan (Work \u203a Untitled) *",
                     "mention-plants: Plants", "mention-blank: Untitled"}},
      {"plant", true, {"mention-plants: Plants *", "mention-create: Create page \"plant\"",
                       "mention-create-subpage: Create as subpage"}},
      {" Zebra ", true, {"mention-note: No page with that name.", "mention-create: Create page \"Zebra\" *",
                         "mention-create-subpage: Create as subpage"}},
      {"Zebra", false, {"mention-create: Create page \"Zebra\" *", "mention-create-subpage: Create as subpage"}},
  };
  for (const auto& c : cases) {
    catalogue.hold = !c.answered;
    MentionMenuState state = makeState();
    state.open(QString::fromUtf8(c.query));
    EXPECT_EQ(described(state), c.rows) << "'" << c.query << "'";
  }
  catalogue.pages.clear();
  catalogue.hold = false;
  MentionMenuState empty = makeState();
  empty.open("");
  EXPECT_EQ(described(empty), (std::vector<std::string>{"mention-note: Type a page name."}));
}

// Four rows can be picked, numbered 0 to 3: Up from 0 wraps to 3, Down from 3 wraps to 0, and
// Enter leaves the highlight where it is.
TEST_F(MentionMenuTest, KeysMoveCyclicallyAndEnterPicksARowOrACreation) {
  MentionMenuState state = makeState();
  state.open("Pla");  // Plan, Plants, create, create subpage
  std::vector<std::string> picks;
  const auto pick = [&](const MentionPick& p) {
    picks.push_back(p.suggestion ? "page " + p.suggestion->uid
                                 : (p.subpage ? "subpage " : "page named ") + p.createTitle.toStdString());
  };
  const struct {
    InlineMenuKey key;
    bool handled;
    int highlighted;
  } steps[] = {
      {InlineMenuKey::up, true, 3},   {InlineMenuKey::enter, true, 3}, {InlineMenuKey::down, true, 0},
      {InlineMenuKey::enter, true, 0}, {InlineMenuKey::down, true, 1},  {InlineMenuKey::down, true, 2},
      {InlineMenuKey::enter, true, 2}, {InlineMenuKey::other, false, 2},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(state.handleKey(step.key, pick), step.handled);
    EXPECT_EQ(state.highlighted(), step.highlighted);
  }
  EXPECT_EQ(picks, (std::vector<std::string>{"subpage Pla", "page plan", "page named Pla"}));

  // A new query goes back to the first row.
  state.setQuery("Plan");
  // The highlight was at 2 and goes back as the query changes, before the timer has sent the new
  // request.
  EXPECT_EQ(state.highlighted(), 0);

  // No rows: arrows are not taken; Enter only for a query that is not blank.
  catalogue.pages.clear();
  const struct {
    const char* query;
    bool enterTaken;
  } noRows[] = {{"", false}, {"  ", false}};
  for (const auto& c : noRows) {
    MentionMenuState none = makeState();
    none.open(c.query);
    // The note "Type a page name." is shown here but is not counted, as it can't be picked.
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_FALSE(none.handleKey(InlineMenuKey::down, pick));
    EXPECT_EQ(none.handleKey(InlineMenuKey::enter, pick), c.enterTaken);
  }
  EXPECT_EQ(picks.size(), 3u);
}

}  // namespace
}  // namespace vellumo
