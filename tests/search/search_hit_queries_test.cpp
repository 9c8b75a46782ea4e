// The full-text hit statements against the single statement that joins every
// matching row to its page, filters and keeps the best ones: over a real
// database with trashed, archived and template pages and a collection, the
// same rows come back with the same ranks in the same order, however narrow
// the filter and wherever the limit cuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "search/search_filters.h"
#include "search/search_hit_queries.h"
#include "model/search_text/search_query.h"
#include "store/search_index/search_index_writer.h"
#include "search/search_rank_function.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "store/pages/page_store.h"
#include "store/pages_fixture.h"
#include "store/write/save_blocks.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;
using testing::awaitTask;

class SearchHitQueriesTest : public testing::PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    saver = std::make_unique<SaveBlocks>(*context, *unitOfWork, *stamps);
  }

  // Blocks of 2 to 12 words drawn from a few words, so that "garden" is in
  // many rows with different counts and lengths.
  void body(const Page& page, int blocks, std::mt19937& random) {
    static const std::vector<std::string> words = {"garden", "gardener", "bed", "pond", "path", "rose", "the", "a"};
    std::uniform_int_distribution<std::size_t> word(0, words.size() - 1);
    std::uniform_int_distribution<int> length(2, 12);
    BlockChanges changes{page.uid, {}, {}};
    for (int i = 0; i < blocks; ++i) {
      std::string text;
      for (int n = length(random); n > 0; --n) text += (text.empty() ? "" : " ") + words[word(random)];
      Block block;
      block.uid = testing::numbered(("b" + page.uid.substr(0, 8) + "_").c_str(), i);
      block.pageUid = page.uid;
      block.sortKey = testing::numbered("a", 10 + i);
      block.type = "paragraph";
      block.text = BlockText::fromJson(ordered_json::array({{{"t", text}}}));
      changes.upserted.push_back(std::move(block));
    }
    awaitTask(saver->call(std::move(changes)));
  }

  void mark(const Page& page, const std::string& assignment) {
    awaitTask(db->run([uid = page.uid, assignment](SqlSession& s) {
      s.execute("UPDATE pages SET " + assignment + " WHERE uid = ?", {uid});
    }));
  }

  // The statement as one: join, filter, order by rank, limit.
  std::vector<SearchHit> joinedFirst(const std::string& table, const std::string& rank, const std::string& match,
                                     const SearchFilters& filters, int limit) {
    const auto [condition, args] = filters.toSql();
    const std::string sql = "SELECT r.ref, r.kind, r.page_uid, " + rank + " AS rank FROM " + table +
                            " JOIN search_rows r ON r.id = " + table + ".rowid JOIN pages p ON p.uid = r.page_uid WHERE " +
                            table + " MATCH ? AND " + condition + " ORDER BY rank LIMIT ?";
    SqlArgs all{match};
    all.insert(all.end(), args.begin(), args.end());
    all.emplace_back(static_cast<std::int64_t>(limit));
    return awaitTask(db->run([sql, all](SqlSession& s) {
      std::vector<SearchHit> hits;
      for (const SqlRow& row : s.select(sql, all)) hits.push_back(SearchHitQueries::fromRow(row));
      return hits;
    }));
  }

  std::unique_ptr<SaveBlocks> saver;
};

// Rows of equal rank may come in either order, and at the cut either of
// them may be kept: compare ranks in order, and the rows of every rank but
// the last as sets.
void expectSameHits(std::vector<SearchHit> ours, std::vector<SearchHit> reference) {
  ASSERT_EQ(ours.size(), reference.size());
  for (std::size_t i = 0; i < ours.size(); ++i) ASSERT_DOUBLE_EQ(ours[i].rank, reference[i].rank) << "row " << i;
  if (ours.empty()) return;
  const double last = ours.back().rank;
  auto settled = [last](std::vector<SearchHit> hits) {
    std::erase_if(hits, [last](const SearchHit& hit) { return hit.rank == last; });
    std::sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) { return a.ref < b.ref; });
    return hits;
  };
  EXPECT_EQ(settled(std::move(ours)), settled(std::move(reference)));
}

TEST_F(SearchHitQueriesTest, RankedRowsEqualThoseOfTheJoinedStatement) {
  std::mt19937 random(11);
  const Page collection = makeCollection("Plants");
  for (int i = 0; i < 48; ++i) {
    const bool entry = i % 4 == 1;
    const std::string title = (i % 3 == 0 ? "garden " : "notes ") + std::to_string(i);
    const Page page = entry ? makeEntry(collection, title) : makePage(title);
    // Most blocks sit on a few pages, so the collection's entries hold few
    // of the matching rows and a narrow filter needs several batches.
    body(page, entry ? 4 : 40, random);
    if (i % 5 == 0) mark(page, "trashed_at = 1");
    if (i % 7 == 0) mark(page, "archived_at = 1");
    if (i % 9 == 0) mark(page, "is_template = 1");
  }
  SearchFilters all;
  SearchFilters archived;
  archived.includeArchived = true;
  SearchFilters entries;
  entries.addKind(SearchKind::entry);
  entries.collectionUid = collection.uid;
  SearchFilters plainPages;
  plainPages.addKind(SearchKind::page);

  struct Case {
    const char* name;
    bool words;
    std::string match;
    SearchFilters filters;
    int limit;
  };
  const std::vector<Case> cases = {
      {"word prefix, every live page", true, "\"garden\"*", all, 500},
      {"word prefix cut early", true, "\"garden\"*", all, 7},
      {"cut at one, trashed rows ranked first", true, "\"rose\"*", all, 1},
      {"a whole word, archived included", true, "\"garden\"", archived, 500},
      {"two words", true, "\"garden\"* AND \"pond\"*", plainPages, 120},
      {"only the collection's entries", true, "\"garden\"*", entries, 500},
      {"entries past the first batch", true, "\"bed\"*", entries, 60},
      {"no row", true, "\"orchard\"*", all, 500},
      {"trigrams", false, "\"arde\"", all, 500},
      {"trigrams, entries", false, "\"ond\"", entries, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [ours, heads, firstTwo, stored] = awaitTask(db->run([c](SqlSession& s) {
      SearchHitQueries::PageHeads read;
      SearchHitQueries::PageHeads two;
      two.wanted = 2;
      std::vector<SearchHit> hits = c.words ? SearchHitQueries::words(s, c.match, c.filters, c.limit, &read)
                                            : SearchHitQueries::grams(s, c.match, c.filters, c.limit, &read);
      if (c.words) {
        SearchHitQueries::words(s, c.match, c.filters, c.limit, &two);
      } else {
        SearchHitQueries::grams(s, c.match, c.filters, c.limit, &two);
      }
      std::vector<std::string> uids;
      for (const SearchHit& hit : hits) uids.push_back(hit.pageUid);
      return std::make_tuple(std::move(hits), std::move(read), std::move(two), PageStore::headsByUids(s, uids));
    }));
    const std::vector<SearchHit> reference =
        c.words ? joinedFirst("search_words", "bm25(search_words, 10.0, 1.0)", c.match, c.filters, c.limit)
                : joinedFirst("search_grams", "bm25(search_grams)", c.match, c.filters, c.limit);
    expectSameHits(ours, reference);
    EXPECT_LE(ours.size(), static_cast<std::size_t>(c.limit));
    // The statements that join every matching row first (a narrowing
    // filter) hand over the heads of all their hits' pages, those of a read
    // by uid; the ranked cuts read none.
    const bool joinsFirst = !c.filters.kinds.empty() || c.filters.collectionUid || c.filters.editedSince;
    EXPECT_EQ(heads.pages.empty(), !joinsFirst || stored.empty());
    for (const Page& page : stored) {
      if (!joinsFirst) break;
      const auto head = heads.pages.find(page.uid);
      ASSERT_NE(head, heads.pages.end()) << page.uid;
      EXPECT_EQ(head->second, page);
    }
    // Asked for two pages, they get the heads of the first two pages their
    // hits name.
    std::set<std::string> firstPages;
    for (const SearchHit& hit : ours) {
      if (firstPages.size() < 2) firstPages.insert(hit.pageUid);
    }
    std::set<std::string> kept;
    for (const auto& [uid, page] : firstTwo.pages) kept.insert(uid);
    EXPECT_EQ(kept, joinsFirst ? firstPages : std::set<std::string>());
  }
}

// The word and trigram statements against the joined statement over many
// queries and cuts of a larger random workspace, where trashed, archived and
// template pages sit among the best rows, so that cuts are widened again
// and again.
TEST_F(SearchHitQueriesTest, ManyQueriesAndCutsAgreeWithTheJoinedStatement) {
  std::mt19937 random(23);
  std::vector<Page> made;
  for (int i = 0; i < 60; ++i) {
    const Page page = makePage((i % 2 == 0 ? "garden " : "pond ") + std::to_string(i));
    body(page, 6 + i % 9, random);
    made.push_back(page);
  }
  std::bernoulli_distribution hidden(0.4);
  for (const Page& page : made) {
    if (hidden(random)) mark(page, "trashed_at = 1");
    if (hidden(random)) mark(page, "archived_at = 1");
    if (hidden(random)) mark(page, "is_template = 1");
  }
  SearchFilters live;
  SearchFilters archived;
  archived.includeArchived = true;
  const std::vector<std::string> wordMatches = {"\"garden\"*", "\"gard\"*", "\"rose\"*", "\"the\"*", "\"a\"*",
                                                "\"pond\"* AND \"path\"*", "\"bed\"", "\"gardener\"*"};
  const std::vector<std::string> gramMatches = {"\"arde\"", "\"ond\"", "\"ath\"", "\"ros\" AND \"bed\""};
  for (int limit : {1, 2, 3, 5, 17, 64, 500}) {
    for (const SearchFilters& filters : {live, archived}) {
      for (const std::string& match : wordMatches) {
        SCOPED_TRACE(match + " limit " + std::to_string(limit));
        const auto ours = awaitTask(db->run([match, filters, limit](SqlSession& s) { return SearchHitQueries::words(s, match, filters, limit); }));
        expectSameHits(ours, joinedFirst("search_words", "bm25(search_words, 10.0, 1.0)", match, filters, limit));
      }
      for (const std::string& match : gramMatches) {
        SCOPED_TRACE(match + " limit " + std::to_string(limit));
        const auto ours = awaitTask(db->run([match, filters, limit](SqlSession& s) { return SearchHitQueries::grams(s, match, filters, limit); }));
        expectSameHits(ours, joinedFirst("search_grams", "bm25(search_grams)", match, filters, limit));
      }
    }
  }
}


// The statements' own rank function against bm25 over the same rows: the
// same value to the last bit for every row it ranks, NULL past its budget,
// and for one phrase ranked with an IDF of 1, bm25 once scaled by the IDF
// of the phrase's count.
TEST_F(SearchHitQueriesTest, TheRankFunctionGivesBm25sValuesWithinItsBudget) {
  std::mt19937 random(5);
  for (int i = 0; i < 12; ++i) body(makePage((i % 2 == 0 ? "garden " : "pond rose ") + std::to_string(i)), 30, random);
  struct Case {
    std::string table;
    std::string weights;
    std::string match;
  };
  const std::vector<Case> cases = {
      {"search_words", ", 10.0, 1.0", "\"garden\"*"},
      {"search_words", ", 10.0, 1.0", "{title} : (\"garden\"*)"},
      {"search_words", ", 10.0, 1.0", "\"pond\"* AND \"rose\""},
      {"search_words", ", 2.5", "\"the\"*"},
      {"search_words", "", "\"a\"*"},
      {"search_grams", "", "\"ard\""},
      {"search_grams", "", "\"ros\" AND \"bed\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table + " " + c.match);
    awaitTask(db->run([&c](SqlSession& s) {
      SearchRankFunction::ensureOn(s);
      const std::string from = " FROM " + c.table + " WHERE " + c.table + " MATCH ? ORDER BY rowid DESC";
      const SqlRows plain = s.select("SELECT rowid, bm25(" + c.table + c.weights + ")" + from, {c.match});
      ASSERT_GE(plain.size(), 6u);
      const std::int64_t budget = static_cast<std::int64_t>(plain.size()) / 3;
      const SqlRows all = s.select("SELECT rowid, search_rank(" + c.table + ", NULL, NULL" + c.weights + ")" + from,
                                   {c.match});
      const SqlRows cut = s.select("SELECT rowid, search_rank(" + c.table + ", ?, NULL" + c.weights + ")" + from,
                                   {budget, c.match});
      const SqlRows unscaled = s.select("SELECT rowid, search_rank(" + c.table + ", -1, 1.0" + c.weights +
                                            "), search_row_count(" + c.table + ")" + from,
                                        {c.match});
      // Weighted instances and sizes, read apart, with termScore.
      const SqlRows parts = s.select("SELECT rowid, search_frequency(" + c.table + c.weights +
                                         "), search_token_count(" + c.table + "), (SELECT search_size(sz) FROM " +
                                         c.table + "_docsize d WHERE d.id = " + c.table + ".rowid)" + from,
                                     {c.match});
      ASSERT_EQ(all.size(), plain.size());
      ASSERT_EQ(cut.size(), plain.size());
      ASSERT_EQ(unscaled.size(), plain.size());
      ASSERT_EQ(parts.size(), plain.size());
      const std::int64_t rows = sqlToInteger(unscaled.front().at(2));
      EXPECT_EQ(rows, sqlToInteger(s.select("SELECT count(*) FROM " + c.table).front().at(0)));
      const double idf = SearchRankFunction::idfOf(static_cast<std::int64_t>(plain.size()), rows);
      const bool onePhrase = c.match.find(" AND ") == std::string::npos;
      for (std::size_t i = 0; i < plain.size(); ++i) {
        const double bm25 = sqlToReal(plain[i].at(1));
        EXPECT_EQ(sqlToInteger(unscaled[i].at(2)), rows) << "row " << i;
        EXPECT_EQ(sqlToReal(all[i].at(1)), bm25) << "row " << i;
        if (static_cast<std::int64_t>(i) < budget) {
          EXPECT_EQ(sqlToReal(cut[i].at(1)), bm25) << "row " << i;
        } else {
          EXPECT_TRUE(isNull(cut[i].at(1))) << "row " << i;
        }
        if (onePhrase) {
          EXPECT_EQ(idf * sqlToReal(unscaled[i].at(1)), bm25) << "row " << i;
          const double average = static_cast<double>(sqlToInteger(parts[i].at(2))) / static_cast<double>(rows);
          const double score = SearchRankFunction::termScore(sqlToReal(parts[i].at(1)),
                                                             static_cast<double>(sqlToInteger(parts[i].at(3))), average);
          EXPECT_EQ(idf * (-1.0 * score), bm25) << "row " << i;
        }
      }
    }));
  }
}

// A first letter that matches more rows than are ranked whole puts its
// title rows first: all of them, best first, when no more titles match
// than are ranked whole, else the newest of them alone, in rank order, and
// never an older title, however well it would rank. Their ranks are those
// of bm25 over the title column.
TEST_F(SearchHitQueriesTest, AFirstLetterOfManyTitlesRanksTheNewestTitles) {
  struct Case {
    const char* name;
    int titles;
    int blocks;  // further matching rows, of blocks
    bool newestOnly;
  };
  const int exact = static_cast<int>(SearchHitQueries::kExactRows);
  const std::vector<Case> cases = {
      {"more titles than are ranked whole", exact + 600, 0, true},
      {"titles ranked whole among more rows", exact - 1500, 2000, false},
  };
  makeTopLevelPages(exact + 600);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    awaitTask(db->transaction([&c](SqlSession& s) {
      s.execute("DELETE FROM search_words");
      s.execute("DELETE FROM search_grams");
      s.execute("DELETE FROM search_titles");
      s.execute("DELETE FROM search_rows");
      std::vector<SearchIndexEntry> blocks;
      for (int i = 1; i <= c.titles; ++i) {
        // Titles of one to four words, so that their ranks differ; the
        // oldest is the shortest, the best of all.
        std::string title = i == 1 ? "m" : "meeting " + std::to_string(i);
        for (int extra = i % 4; extra > 0; --extra) title += " notes";
        s.execute("UPDATE pages SET title = ? WHERE uid = ?", {title, topLevelUid(i)});
        SearchIndexWriter::indexPageTitle(s, topLevelUid(i), title);
        if (i <= c.blocks) blocks.push_back({"b:block" + std::to_string(i), "b", topLevelUid(i), "more minutes"});
      }
      SearchIndexWriter::upsertRows(s, blocks);
    }));
    const std::string match = "\"m\"*";
    for (int limit : {1, 30, 500}) {
      SCOPED_TRACE(limit);
      const auto [ours, expected] = awaitTask(db->run([&c, match, limit](SqlSession& s) {
        std::vector<SearchHit> hits = SearchHitQueries::words(s, match, SearchFilters(), limit);
        std::vector<std::pair<double, std::int64_t>> titles;
        const std::int64_t ranked = c.newestOnly ? static_cast<std::int64_t>(SearchHitQueries::kRecentRows) : -1;
        for (const SqlRow& row : s.select("SELECT rowid, bm25(search_words, 10.0, 1.0) FROM search_words WHERE "
                                          "search_words MATCH ? ORDER BY rowid DESC LIMIT ?",
                                          {"{title} : (" + match + ")", ranked})) {
          titles.push_back({sqlToReal(row.at(1)), sqlToInteger(row.at(0))});
        }
        std::sort(titles.begin(), titles.end());
        std::vector<std::pair<std::string, double>> refs;
        for (std::size_t i = 0; i < titles.size() && refs.size() < static_cast<std::size_t>(limit); ++i) {
          refs.emplace_back(
              sqlToText(s.select("SELECT ref FROM search_rows WHERE id = ?", {titles[i].second}).front().at(0)),
              titles[i].first);
        }
        return std::make_pair(std::move(hits), std::move(refs));
      }));
      ASSERT_EQ(ours.size(), expected.size());
      for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i].ref, expected[i].first) << i;
        EXPECT_EQ(ours[i].rank, expected[i].second) << i;
      }
      const bool bestShown = std::any_of(ours.begin(), ours.end(),
                                         [](const SearchHit& hit) { return hit.ref == "t:" + topLevelUid(1); });
      EXPECT_EQ(bestShown, !c.newestOnly);
    }
  }
}

// A match ranked whole gives the joined statement's rows and ranks however
// its rows' lengths are read: apart, once the rows are read, for a prefix
// that a prefix index serves; with the rows, in the same read, for a
// longer prefix and for trigrams. The sizes sit about the bound of the
// newest rows that a larger match ranks and at the bound of a whole match.
TEST_F(SearchHitQueriesTest, AWholeMatchRanksAlikeHoweverItIsRead) {
  const int recent = static_cast<int>(SearchHitQueries::kRecentRows);
  const int exact = static_cast<int>(SearchHitQueries::kExactRows);
  struct Case {
    const char* name;
    bool words;
    std::string match;
    int rows;
  };
  const std::vector<Case> cases = {
      {"an indexed prefix, fewer rows than a larger match ranks", true, "\"mi\"*", recent - 1},
      {"an indexed prefix, one row more", true, "\"mi\"*", recent + 1},
      {"an indexed prefix at the bound of a whole match", true, "\"mi\"*", exact},
      {"a longer prefix", true, "\"minute\"*", recent + 700},
      {"a longer prefix at the bound of a whole match", true, "\"minute\"*", exact},
      {"trigrams", false, "\"inut\"", recent + 700},
  };
  constexpr int kPages = 40;
  makeTopLevelPages(kPages);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    awaitTask(db->transaction([&c](SqlSession& s) {
      for (const char* table : {"search_words", "search_grams", "search_titles", "search_shorts", "search_rows"}) {
        s.execute(std::string("DELETE FROM ") + table);
      }
      // One to three instances among up to eight other words, so that the
      // ranks differ with both the count and the length.
      std::mt19937 random(c.rows);
      std::uniform_int_distribution<int> instances(1, 3);
      std::uniform_int_distribution<int> others(0, 8);
      std::vector<SearchIndexEntry> blocks;
      for (int i = 0; i < c.rows; ++i) {
        std::string text;
        for (int n = instances(random); n > 0; --n) text += n % 2 == 0 ? "minutes " : "minute ";
        for (int n = others(random); n > 0; --n) text += "notes ";
        blocks.push_back({"b:block" + std::to_string(i), "b", topLevelUid(1 + i % kPages), text});
      }
      SearchIndexWriter::upsertRows(s, blocks);
    }));
    for (int limit : {30, 500}) {
      SCOPED_TRACE(limit);
      const auto ours = awaitTask(db->run([&c, limit](SqlSession& s) {
        return c.words ? SearchHitQueries::words(s, c.match, SearchFilters(), limit)
                       : SearchHitQueries::grams(s, c.match, SearchFilters(), limit);
      }));
      expectSameHits(ours, c.words ? joinedFirst("search_words", "bm25(search_words, 10.0, 1.0)", c.match,
                                                 SearchFilters(), limit)
                                   : joinedFirst("search_grams", "bm25(search_grams)", c.match, SearchFilters(), limit));
    }
  }
}

// The totals a statement reads once are those of the table when it runs:
// a row written between two runs of the same prepared statement counts in
// the second.
TEST_F(SearchHitQueriesTest, TheTableTotalsAreThoseOfEachRun) {
  std::mt19937 random(3);
  body(makePage("garden 1"), 5, random);
  auto totals = [this] {
    return awaitTask(db->run([](SqlSession& s) {
      SearchRankFunction::ensureOn(s);
      std::vector<std::pair<std::int64_t, std::int64_t>> out;
      for (const SqlRow& row : s.select("SELECT search_row_count(search_words), search_token_count(search_words) "
                                        "FROM search_words WHERE search_words MATCH ?",
                                        {std::string("\"garden\"*")})) {
        out.emplace_back(sqlToInteger(row.at(0)), sqlToInteger(row.at(1)));
      }
      return std::make_pair(out, sqlToInteger(s.select("SELECT count(*) FROM search_words").front().at(0)));
    }));
  };
  const auto [before, rowsBefore] = totals();
  body(makePage("garden 2"), 5, random);
  const auto [after, rowsAfter] = totals();
  ASSERT_FALSE(before.empty());
  ASSERT_GT(after.size(), before.size());
  EXPECT_GT(rowsAfter, rowsBefore);
  for (const auto& [rows, tokens] : before) EXPECT_EQ(std::make_pair(rows, tokens), before.front());
  for (const auto& [rows, tokens] : after) {
    EXPECT_EQ(rows, rowsAfter);
    EXPECT_GT(tokens, before.front().second);
  }
  EXPECT_EQ(before.front().first, rowsBefore);
}

// The trigram statement can be left out only when its hits would all be
// hits already found: some piece of three code points of a token is held
// by those rows alone. Wherever that is said, the trigram hits are indeed
// within the rows; and a row holding the text inside a longer word, which
// the word statement misses, keeps the trigram statement.
TEST_F(SearchHitQueriesTest, TrigramsAreLeftOutOnlyWhenTheyCanAddNoRow) {
  auto page = [this](const std::string& title, const std::vector<std::string>& texts) {
    const Page made = makePage(title);
    BlockChanges changes{made.uid, {}, {}};
    for (std::size_t i = 0; i < texts.size(); ++i) {
      Block block;
      block.uid = testing::numbered(("b" + made.uid.substr(0, 8) + "_").c_str(), static_cast<int>(i));
      block.pageUid = made.uid;
      block.sortKey = testing::numbered("a", 10 + static_cast<int>(i));
      block.type = "paragraph";
      block.text = BlockText::fromJson(ordered_json::array({{{"t", texts[i]}}}));
      changes.upserted.push_back(std::move(block));
    }
    awaitTask(saver->call(std::move(changes)));
  };
  page("Weather", {"a zephyrine breeze", "the ephemeral zephyr", "garden plans"});
  page("Words", {"unzephyrined sails", "an ephemeral garden"});
  page("Notes", {"zephyrine again", "plan the pond"});
  struct Case {
    const char* name;
    std::string words;                // the word match whose hits are the rows
    std::vector<QString> tokens;      // the trigram tokens
    bool mayAdd;
  };
  const std::vector<Case> cases = {
      {"the text inside a longer word", "\"zephyrine\"*", {"zephyrine"}, true},
      {"only where the words found it", "\"ephemeral\"*", {"ephemeral"}, false},
      {"a piece found nowhere", "\"zephyrine\"*", {"zephyrqqq"}, false},
      {"no word hit, a piece in some row", "\"orchard\"*", {"pond"}, true},
      {"two tokens, the second held by the word rows alone", "\"plan\"* AND \"pond\"*", {"zephyr", "pond"}, false},
      {"two tokens, both in a row the words missed", "\"zephyrine\"*", {"phyr", "sail"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [mayAdd, rowRefs, hitRefs, gramRows, rows] = awaitTask(db->run([c](SqlSession& s) {
      SearchHitQueries::RowIds kept;
      const std::vector<SearchHit> hits = SearchHitQueries::words(s, c.words, SearchFilters(), 500, nullptr, &kept);
      std::set<std::string> refsOfHits;
      for (const SearchHit& hit : hits) refsOfHits.insert(hit.ref);
      std::set<std::string> refsOfRows;
      const std::vector<std::int64_t> ids = kept.value_or(std::vector<std::int64_t>{-1});
      for (const std::int64_t id : ids) {
        for (const SqlRow& row : s.select("SELECT ref FROM search_rows WHERE id = ?", {id})) {
          refsOfRows.insert(sqlToText(row.at(0)));
        }
      }
      std::string match;
      for (const QString& token : c.tokens) match += (match.empty() ? "" : " ") + SearchQuery::quote(token).toStdString();
      std::set<std::int64_t> matched;
      for (const SqlRow& row : s.select("SELECT rowid FROM search_grams WHERE search_grams MATCH ?", {match})) {
        matched.insert(sqlToInteger(row.at(0)));
      }
      return std::make_tuple(SearchHitQueries::gramsMayAdd(s, c.tokens, ids), refsOfRows, refsOfHits, matched, ids);
    }));
    // The rows handed over are those of the hits, each once, in ascending
    // order.
    EXPECT_EQ(rowRefs, hitRefs);
    EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end(), std::greater_equal<>()), rows.end());
    EXPECT_EQ(mayAdd, c.mayAdd);
    if (!mayAdd) {
      for (const std::int64_t id : gramRows) {
        EXPECT_TRUE(std::binary_search(rows.begin(), rows.end(), id)) << "trigram row " << id;
      }
    } else {
      EXPECT_TRUE(std::any_of(gramRows.begin(), gramRows.end(),
                              [&rows](std::int64_t id) { return !std::binary_search(rows.begin(), rows.end(), id); }));
    }
  }
}

}  // namespace
}  // namespace vellumo
