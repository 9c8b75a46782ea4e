// The search repository over a real database: statements, merging, grouping,
// snippets, mention results, filters and paging.
#include <gtest/gtest.h>

#include "search/search_pages.h"
#include "search/search_repository.h"
#include "store/pages_fixture.h"
#include "store/write/save_blocks.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;
using testing::awaitTask;

class SearchRepositoryTest : public testing::PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    saver = std::make_unique<SaveBlocks>(*context, *unitOfWork, *stamps);
    repository = std::make_unique<SearchRepository>(*context);
  }

  // Saves blocks with the given run lists (JSON arrays) on a page.
  void body(const Page& page, const std::vector<std::string>& runs) {
    BlockChanges changes{page.uid, {}, {}};
    int i = 0;
    for (const std::string& json : runs) {
      Block block;
      block.uid = testing::numbered(("b" + page.uid.substr(0, 8) + "_").c_str(), i);
      block.pageUid = page.uid;
      block.sortKey = testing::numbered("a", 10 + i++);
      block.type = "paragraph";
      block.text = BlockText::fromJson(ordered_json::parse(json));
      changes.upserted.push_back(std::move(block));
    }
    awaitTask(saver->call(std::move(changes)));
  }
  static std::string text(const std::string& t) { return ordered_json::array({{{"t", t}}}).dump(); }

  SearchPage search(const std::string& raw, SearchFilters filters = {}, int offset = 0,
                    std::optional<int> limit = std::nullopt) {
    return awaitTask(repository->search(QString::fromStdString(raw), std::move(filters), offset, limit));
  }
  static std::vector<std::string> titles(const SearchPage& page) {
    std::vector<std::string> out;
    for (const SearchResult& result : page.results) out.push_back(result.title);
    return out;
  }

  std::unique_ptr<SaveBlocks> saver;
  std::unique_ptr<SearchRepository> repository;
};

TEST_F(SearchRepositoryTest, FindsByWordPrefixAccentsTrigramsAndPunctuation) {
  const Page arger = makePage("Ärger im Büro");
  const Page notes = makePage("R&D notes+ideas");
  const Page meeting = makePage("Weekly");
  body(meeting, {text("the meeting with Ann went well")});
  makePage("Unrelated");

  const SearchPage accent = search("arger");
  ASSERT_EQ(titles(accent), std::vector<std::string>{"Ärger im Büro"});
  EXPECT_EQ(accent.results[0].titleRanges, (std::vector<MatchRange>{{0, 5}}));
  EXPECT_EQ(accent.results[0].snippet, std::nullopt);
  EXPECT_EQ(accent.results[0].kind, SearchKind::page);

  EXPECT_EQ(titles(search("R&D notes+ideas")), std::vector<std::string>{"R&D notes+ideas"});
  // "eeting" starts no word: only the trigram table finds it.
  const SearchPage inner = search("eeting");
  ASSERT_EQ(titles(inner), std::vector<std::string>{"Weekly"});
  ASSERT_TRUE(inner.results[0].snippet.has_value());
  EXPECT_EQ(inner.results[0].snippet->text, QStringLiteral("the meeting with Ann went well"));
  EXPECT_EQ(inner.results[0].snippet->ranges, (std::vector<MatchRange>{{5, 11}}));
  EXPECT_TRUE(inner.results[0].titleRanges.empty());
  EXPECT_EQ(titles(search("ann")), std::vector<std::string>{"Weekly"});

  EXPECT_TRUE(search("").results.empty());
  EXPECT_FALSE(search(" ?! ").hasMore);
  EXPECT_TRUE(search(" ?! ").results.empty());
}

// One workspace, one query per row: the pages found in order, and for the
// first of them its title ranges, its snippet (text and ranges, UTF-16
// offsets) and its further body hits.
TEST_F(SearchRepositoryTest, ATableOfQueriesGivesTheirPagesRangesSnippetsAndCounts) {
  makePage("Ärger im Büro");
  makePage("R&D notes+ideas");
  body(makePage("Weekly"), {text("the meeting with Ann went well")});
  makePage("Zoo trip");
  body(makePage("Animals"), {text("a zebra and a lion")});
  makePage("東京タワー");
  body(makePage("Trip"), {text("明日は東京都へ行く")});
  makePage("京都");
  body(makePage("ab notes"), {text("ab 東京")});
  makePage("ab other");
  body(makePage("🎉party time"), {text("after the 🎉party")});
  body(makePage("Garden plan"), {text("nothing"), text("plan the beds"), text("plan the path"), text("plan the pond")});

  struct Row {
    const char* query;
    std::vector<std::string> titles;
    std::vector<MatchRange> titleRanges;  // of the first result
    std::optional<QString> snippet;       // of the first result
    std::vector<MatchRange> snippetRanges;
    int moreHits;
  };
  const std::vector<Row> rows = {
      // A word prefix, found in a block.
      {"meet", {"Weekly"}, {}, QStringLiteral("the meeting with Ann went well"), {{4, 8}}, 0},
      // One letter: word prefixes only; the title weighs more than a block.
      {"z", {"Zoo trip", "Animals"}, {{0, 1}}, std::nullopt, {}, 0},
      // Inside a word: only the trigram table finds it.
      {"eeting", {"Weekly"}, {}, QStringLiteral("the meeting with Ann went well"), {{5, 11}}, 0},
      {"arger", {"Ärger im Büro"}, {{0, 5}}, std::nullopt, {}, 0},
      {"R&D notes+ideas", {"R&D notes+ideas"}, {{0, 1}, {2, 3}, {4, 9}, {10, 15}}, std::nullopt, {}, 0},
      // Two Han characters: LIKE over titles, then blocks, in stored order.
      {"東京", {"東京タワー", "Trip", "ab notes"}, {{0, 2}}, std::nullopt, {}, 0},
      // Three: the word table holds the whole run of CJK text as one word,
      // so the trigram table finds it.
      {"東京都", {"Trip"}, {}, QStringLiteral("明日は東京都へ行く"), {{3, 6}}, 0},
      // The word statement for ab, then only hits holding 東京: the title of
      // "ab notes" does not, so it has no title ranges.
      {"ab 東京", {"ab notes"}, {}, QStringLiteral("ab 東京"), {{0, 2}, {3, 5}}, 0},
      // An emoji separates like any symbol; offsets count its two units.
      {"🎉party", {"🎉party time", }, {{2, 7}}, QStringLiteral("after the 🎉party"), {{12, 17}}, 0},
      {"🎉", {}, {}, std::nullopt, {}, 0},
      {"plan", {"Garden plan"}, {{7, 11}}, QStringLiteral("plan the beds"), {{0, 4}}, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.query);
    const SearchPage found = search(row.query);
    EXPECT_FALSE(found.hasMore);
    ASSERT_EQ(titles(found), row.titles);
    if (found.results.empty()) continue;
    const SearchResult& first = found.results[0];
    EXPECT_EQ(first.titleRanges, row.titleRanges);
    EXPECT_EQ(first.moreHits, row.moreHits);
    ASSERT_EQ(first.snippet.has_value(), row.snippet.has_value());
    if (!row.snippet) continue;
    EXPECT_EQ(first.snippet->text, *row.snippet);
    EXPECT_EQ(first.snippet->ranges, row.snippetRanges);
    EXPECT_EQ(first.snippet->start, 0);
    EXPECT_TRUE(first.snippet->blockUid.has_value());
  }
}

TEST_F(SearchRepositoryTest, TitleAndBodyHitsGiveRangesTheFirstSnippetAndTheCountOfTheRest) {
  const Page page = makePage("Garden plan");
  body(page, {text("nothing"), text("plan the beds"), text("plan the path"), text("plan the pond")});
  const SearchPage found = search("plan");
  ASSERT_EQ(found.results.size(), 1u);
  const SearchResult& result = found.results[0];
  EXPECT_EQ(result.titleRanges, (std::vector<MatchRange>{{7, 11}}));
  ASSERT_TRUE(result.snippet.has_value());
  EXPECT_EQ(result.moreHits, 2);
  ASSERT_TRUE(result.snippet->blockUid.has_value());
  EXPECT_EQ(result.snippet->text.left(4), QStringLiteral("plan"));
}

TEST_F(SearchRepositoryTest, ShortCjkTokensUseLikeAndContainment) {
  makePage("東京の地図");
  const Page body1 = makePage("Trip");
  body(body1, {text("明日は東京へ行く")});
  makePage("京都");
  const Page mixed = makePage("ab notes");
  body(mixed, {text("ab 東京")});
  makePage("ab other");

  std::vector<std::string> found = titles(search("東京"));
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"Trip", "ab notes", "東京の地図"}));
  // The word statement for "ab", then only hits whose text holds 東京.
  EXPECT_EQ(titles(search("ab 東京")), std::vector<std::string>{"ab notes"});
  const SearchPage cjk = search("東京の");
  EXPECT_EQ(titles(cjk), std::vector<std::string>{"東京の地図"});
}

TEST_F(SearchRepositoryTest, ArchivedOnlyWhenIncludedTrashedAndTemplatesNever) {
  const Page live = makePage("Quarry live");
  const Page archived = makePage("Quarry archived");
  const Page trashed = makePage("Quarry trashed");
  const Page collection = makeCollection("Quarry base");
  makeEntry(collection, "Quarry template", true);
  const Page entry = makeEntry(collection, "Quarry entry");
  sql("UPDATE pages SET archived_at = 5 WHERE uid = ?", {archived.uid});
  sql("UPDATE pages SET trashed_at = 5, trash_root_uid = uid WHERE uid = ?", {trashed.uid});

  std::vector<std::string> plain = titles(search("quarry"));
  std::sort(plain.begin(), plain.end());
  EXPECT_EQ(plain, (std::vector<std::string>{"Quarry base", "Quarry entry", "Quarry live"}));

  SearchFilters withArchived;
  withArchived.includeArchived = true;
  const SearchPage all = search("quarry", withArchived);
  EXPECT_EQ(all.results.size(), 4u);
  for (const SearchResult& result : all.results) EXPECT_EQ(result.archived, result.pageUid == archived.uid);

  SearchFilters entries;
  entries.addKind(SearchKind::entry);
  EXPECT_EQ(titles(search("quarry", entries)), std::vector<std::string>{"Quarry entry"});
  SearchFilters collections;
  collections.addKind(SearchKind::collection);
  const SearchPage onlyCollections = search("quarry", collections);
  ASSERT_EQ(onlyCollections.results.size(), 1u);
  EXPECT_EQ(onlyCollections.results[0].kind, SearchKind::collection);
  (void)live;
  (void)entry;
}

TEST_F(SearchRepositoryTest, PagingRunsIntoTheMentionResults) {
  // 45 pages found by title, then 20 pages that mention the first of them.
  std::vector<Page> reports;
  for (int i = 0; i < 45; ++i) reports.push_back(makePage(testing::numbered("Zebra report ", i)));
  for (int i = 0; i < 20; ++i) {
    clock.advance(std::chrono::milliseconds(10));
    const Page linker = makePage(testing::numbered("Linker ", i));
    body(linker, {ordered_json::array({{{"t", "see "}}, {{"p", reports[0].uid}}}).dump()});
  }
  // A page found by text that also mentions a match is listed once.
  body(reports[1], {ordered_json::array({{{"p", reports[0].uid}}}).dump()});

  const SearchPage first = search("zebra", {}, 0, 30);
  EXPECT_EQ(first.results.size(), 30u);
  EXPECT_TRUE(first.hasMore);

  const SearchPage second = search("zebra", {}, 30, 30);
  ASSERT_EQ(second.results.size(), 30u);
  EXPECT_TRUE(second.hasMore);  // 15 text results and 15 of the 20 mentions
  EXPECT_EQ(second.results[14].title.substr(0, 5), "Zebra");
  const SearchResult& mention = second.results[15];
  EXPECT_EQ(mention.title, "Linker 19");  // most recently edited first
  ASSERT_TRUE(mention.snippet.has_value());
  EXPECT_EQ(mention.snippet->linkedTitle, QStringLiteral("Zebra report 0"));
  // The plain text of a mention is one space.
  EXPECT_EQ(mention.snippet->text, QStringLiteral("see  "));
  EXPECT_TRUE(mention.titleRanges.empty());

  const SearchPage third = search("zebra", {}, 45, 30);
  ASSERT_EQ(third.results.size(), 20u);
  EXPECT_FALSE(third.hasMore);
  EXPECT_EQ(third.results[0].title, "Linker 19");

  const SearchPage everything = search("zebra");
  EXPECT_EQ(everything.results.size(), 65u);
  EXPECT_FALSE(everything.hasMore);
}

TEST_F(SearchRepositoryTest, AFailingStatementIsLoggedAndBecomesAQueryFailure) {
  makePage("Anything");
  sql("DROP TABLE search_words");
  SearchPages pagesUseCase(*repository);
  try {
    awaitTask(pagesUseCase.page(QStringLiteral("anything")));
    FAIL() << "no failure";
  } catch (const SearchException& error) {
    EXPECT_EQ(error.code(), "query");
  }
  EXPECT_FALSE(log->codes("search").empty());
}

}  // namespace
}  // namespace vellumo
