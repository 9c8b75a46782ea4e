// The pages the "[[" menu suggests, over a real database: title hits before
// body hits, never the page being edited, at most eight, the recently
// visited pages for an empty query, and a failure as an empty list.
#include <gtest/gtest.h>

#include "store/pages_fixture.h"
#include "store_suggestions.h"
#include "store/write/save_blocks.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;
using testing::awaitTask;

// Pages, body text and visits are written into the fixture's database, then the suggestion search
// runs over it and its hits are compared as plain strings. SaveBlocks and the search are built on
// the same context, and each save is awaited, so a query sees what was written above it.
// Archiving, visits and the failure are set up by raw SQL.
class PageSuggestionsTest : public testing::PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    saver = std::make_unique<SaveBlocks>(*context, *unitOfWork, *stamps);
    search = std::make_unique<testing::StoreSuggestions>(*context);
  }
  void body(const Page& page, const std::string& text) {
    Block block;
    // The uid comes from the first eight characters of the page's uid and a fixed 0, so a second
    // call for the same page names the same block.
    block.uid = testing::numbered(("b" + page.uid.substr(0, 8) + "_").c_str(), 0);
    block.pageUid = page.uid;
    block.sortKey = "a0";
    block.type = "paragraph";
    block.text = BlockText::fromJson(ordered_json::array({{{"t", text}}}));
    awaitTask(saver->call(BlockChanges{page.uid, {block}, {}}));
  }
  void visit(const Page& page, int at) {
    sql("INSERT OR REPLACE INTO page_visits (page_uid, opened_at) VALUES (?, ?)", {page.uid, std::int64_t{at}});
  }
  std::vector<std::string> titlesFor(const std::string& query, const Page& current) {
    std::vector<std::string> out;
    for (const auto& s : awaitTask(search->suggestions.call(QString::fromStdString(query), current.uid))) {
      std::string line = s.title;
      for (const auto& ancestor : s.ancestorTitles) line += " < " + ancestor;
      out.push_back(line);
    }
    return out;
  }

  std::unique_ptr<SaveBlocks> saver;
  std::unique_ptr<testing::StoreSuggestions> search;
};

TEST_F(PageSuggestionsTest, TitleHitsComeFirstAndTheEditedPageIsLeftOut) {
  const Page notes = makePage("Notes");
  body(notes, "the harbour plan for spring");
  const Page work = makePage("Work");
  const Page plan = makePage("Harbour plan", work.uid);
  const Page current = makePage("Plan of today");
  const Page archived = makePage("Old plan");
  sql("UPDATE pages SET archived_at = 5 WHERE uid = ?", {archived.uid});
  // "Plan of today" is being edited and "Old plan" is archived, so "Harbour plan" is the one title
  // hit left; "Notes" has the word in its body alone and follows it.
  EXPECT_EQ(titlesFor("plan", current), (std::vector<std::string>{"Harbour plan < Work", "Notes"}));
  EXPECT_EQ(titlesFor("  ", current), (std::vector<std::string>{}));
  (void)plan;
}

TEST_F(PageSuggestionsTest, AtMostEightAndRecentPagesForAnEmptyQuery) {
  std::vector<Page> quarries;
  for (int i = 0; i < 12; ++i) quarries.push_back(makePage("Quarry " + std::to_string(i)));
  // Twelve titles match, eleven without the edited page, and the limit cuts them to eight.
  EXPECT_EQ(titlesFor("quarry", quarries[0]).size(), 8u);
  for (int i = 0; i < 10; ++i) visit(quarries[i], 100 + i);  // page 9 is the latest
  const auto recent = titlesFor("", quarries[9]);
  EXPECT_EQ(recent, (std::vector<std::string>{"Quarry 8", "Quarry 7", "Quarry 6", "Quarry 5", "Quarry 4", "Quarry 3",
                                              "Quarry 2", "Quarry 1"}));
  // Not the edited page: the ninth most recent one fills the list, no more.
  const auto others = titlesFor("", quarries[0]);
  EXPECT_EQ(others.front(), "Quarry 9");
  EXPECT_EQ(others.size(), 8u);
  // Without Quarry 0 the visits run from 9 down to 1; the newest eight of those nine end at 2.
  EXPECT_EQ(others.back(), "Quarry 2");
}

TEST_F(PageSuggestionsTest, AFailingSearchGivesNoSuggestions) {
  const Page page = makePage("Quarry");
  sql("DROP TABLE search_words");
  EXPECT_TRUE(awaitTask(search->suggestions.call("quarry", page.uid)).empty());
  // The only page made here is the edited one, so a working search could give an empty list too;
  // the logged code shows that the failure was met.
  EXPECT_FALSE(log->codes("mention").empty());
}

}  // namespace
}  // namespace vellumo
