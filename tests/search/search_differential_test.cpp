// The hit statements against the plain statements they stand for (every
// matching row joined to its page, filtered, ranked by bm25 and cut at the
// limit; LIKE over titles and block texts) over 2,000 random queries on a
// generated workspace of eight languages: prefixes from one letter up,
// whole words, two words, substrings, short CJK text, accents and upper
// case, with and without filters. A query matching no more rows than are
// ranked whole gets exactly the plain statement's rows; one matching more
// gets title rows first, then rows of the newest matches, each a real
// match that passes the filter.
#include <gtest/gtest.h>

#include <QtCore/QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "search/search_filters.h"
#include "search/search_hit_queries.h"
#include "model/search_text/search_query.h"
#include "search/search_repository.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "support/await_task.h"
#include "support/temp_folder.h"
#include "workspace/generated_workspace.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Enough rows for the commonest words and every first letter to match more
// rows than are ranked whole, and for most queries to match fewer.
WorkspaceShape smallWorkspace() {
  WorkspaceShape shape;
  shape.pages = 1000;
  shape.blocks = 10000;
  shape.longPages = 2;
  shape.longPageBlocks = 1000;
  shape.vocabulary = 300;
  return shape;
}

constexpr int kQueries = 2000;

class SearchDifferentialTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new testing::TempFolder();
    db = AppDatabase::openInBackground(*folder / "workspace.sqlite").release();
    awaitTask(db->transaction([](SqlSession& s) { GeneratedWorkspace::write(s, smallWorkspace()); }));
  }
  static void TearDownTestSuite() {
    awaitTask(db->closeQuietly());
    delete db;
    delete folder;
  }
  static testing::TempFolder* folder;
  static AppDatabase* db;
};

testing::TempFolder* SearchDifferentialTest::folder = nullptr;
AppDatabase* SearchDifferentialTest::db = nullptr;

// The plain statements, as written for one query.
std::vector<SearchHit> plainFullText(SqlSession& s, const std::string& table, const std::string& rank,
                                     const std::string& match, const SearchFilters& filters, int limit) {
  const auto [condition, args] = filters.toSql();
  SqlArgs all{match};
  all.insert(all.end(), args.begin(), args.end());
  all.emplace_back(static_cast<std::int64_t>(limit));
  std::vector<SearchHit> hits;
  for (const SqlRow& row : s.select("SELECT r.ref, r.kind, r.page_uid, " + rank + " AS rank FROM " + table +
                                        " JOIN search_rows r ON r.id = " + table +
                                        ".rowid JOIN pages p ON p.uid = r.page_uid WHERE " + table + " MATCH ? AND " +
                                        condition + " ORDER BY rank LIMIT ?",
                                    all)) {
    hits.push_back(SearchHitQueries::fromRow(row));
  }
  return hits;
}

std::vector<SearchHit> plainLike(SqlSession& s, const std::string& pattern, const SearchFilters& filters, int limit) {
  const auto [condition, args] = filters.toSql();
  SqlArgs all{pattern};
  all.insert(all.end(), args.begin(), args.end());
  all.push_back(pattern);
  all.insert(all.end(), args.begin(), args.end());
  all.emplace_back(static_cast<std::int64_t>(limit));
  std::vector<SearchHit> hits;
  for (const SqlRow& row : s.select(
           "SELECT 't:' || p.uid AS ref, 't' AS kind, p.uid AS page_uid, 0.0 AS rank FROM pages p WHERE p.title LIKE ? "
           "ESCAPE '\\' AND " + condition +
               " UNION ALL SELECT 'b:' || b.uid AS ref, 'b' AS kind, p.uid AS page_uid, 0.0 AS rank FROM blocks b "
               "JOIN pages p ON p.uid = b.page_uid WHERE b.plain LIKE ? ESCAPE '\\' AND " + condition + " LIMIT ?",
           all)) {
    hits.push_back(SearchHitQueries::fromRow(row));
  }
  return hits;
}

// How many rows of `table` match, whatever their page.
std::size_t matchingRows(SqlSession& s, const std::string& table, const std::string& match) {
  return static_cast<std::size_t>(
      sqlToInteger(s.select("SELECT count(*) FROM " + table + " WHERE " + table + " MATCH ?", {match}).front().at(0)));
}

// The references of every row that matches and passes the filter, and of
// those, the title rows that match in their title.
std::set<std::string> passingRefs(SqlSession& s, const std::string& table, const std::string& match,
                                  const SearchFilters& filters) {
  const auto [condition, args] = filters.toSql();
  SqlArgs all{match};
  all.insert(all.end(), args.begin(), args.end());
  std::set<std::string> refs;
  for (const SqlRow& row : s.select("SELECT r.ref FROM " + table + " JOIN search_rows r ON r.id = " + table +
                                        ".rowid JOIN pages p ON p.uid = r.page_uid WHERE " + table + " MATCH ? AND " +
                                        condition,
                                    all)) {
    refs.insert(sqlToText(row.at(0)));
  }
  return refs;
}

// Rows of equal rank may come in either order, and at the cut either of
// them may be kept: ranks must agree in order, the rows of every rank but
// the last as sets.
::testing::AssertionResult sameHits(std::vector<SearchHit> ours, std::vector<SearchHit> plain) {
  if (ours.size() != plain.size()) {
    return ::testing::AssertionFailure() << ours.size() << " rows instead of " << plain.size();
  }
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (std::abs(ours[i].rank - plain[i].rank) > 1e-9 * std::max(1.0, std::abs(plain[i].rank))) {
      return ::testing::AssertionFailure() << "row " << i << " ranks " << ours[i].rank << " instead of "
                                           << plain[i].rank;
    }
  }
  if (ours.empty()) return ::testing::AssertionSuccess();
  const double last = ours.back().rank;
  auto settled = [last](std::vector<SearchHit> hits) {
    std::erase_if(hits, [last](const SearchHit& hit) { return hit.rank == last; });
    std::sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) { return a.ref < b.ref; });
    return hits;
  };
  if (settled(ours) != settled(plain)) return ::testing::AssertionFailure() << "other rows above the last rank";
  return ::testing::AssertionSuccess();
}

// Random queries made from the workspace's own text.
class QueryMaker {
 public:
  QueryMaker(SqlSession& s, std::mt19937& random) : random_(random) {
    for (const SqlRow& row : s.select("SELECT title, body FROM search_words WHERE rowid % 7 = 0")) {
      const SearchQuery words(QString::fromStdString(sqlToText(row.at(0)) + " " + sqlToText(row.at(1))));
      for (const QString& token : words.tokens()) {
        (SearchQuery::isCjk(token) ? cjk_ : words_).push_back(token);
      }
    }
  }

  QString next() {
    switch (pick(10)) {
      case 0: return word();
      case 1: case 2: return prefix(word());
      case 3: return word() + " " + prefix(word());
      case 4: return inside(word());
      case 5: return cjk();
      case 6: return shout(prefix(word()));
      case 7: return prefix(word()) + QStringLiteral(" \u200b");
      case 8: return prefix(cjk()) + " " + prefix(word());
      default: return prefix(word(), 2);
    }
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  QString word() { return words_[static_cast<std::size_t>(pick(static_cast<int>(words_.size())))]; }
  QString cjk() {
    const QString token = cjk_[static_cast<std::size_t>(pick(static_cast<int>(cjk_.size())))];
    const int length = std::min<int>(static_cast<int>(token.size()), 1 + pick(2));
    return token.mid(pick(std::max<int>(1, static_cast<int>(token.size()) - length + 1)), length);
  }
  // Code points from the start, at most `most`.
  QString prefix(const QString& token, int most = 8) {
    const std::u32string points = token.toStdU32String();
    const int length = 1 + pick(std::min<int>(most, static_cast<int>(points.size())));
    return QString::fromStdU32String(points.substr(0, static_cast<std::size_t>(length)));
  }
  QString inside(const QString& token) {
    const std::u32string points = token.toStdU32String();
    if (points.size() < 4) return token;
    const std::size_t from = 1 + static_cast<std::size_t>(pick(static_cast<int>(points.size()) - 3));
    return QString::fromStdU32String(points.substr(from, 3 + static_cast<std::size_t>(pick(2))));
  }
  QString shout(const QString& text) { return text.left(1).toUpper() + text.mid(1); }

  std::mt19937& random_;
  std::vector<QString> words_;
  std::vector<QString> cjk_;
};

SearchFilters randomFilters(std::mt19937& random) {
  SearchFilters filters;
  switch (std::uniform_int_distribution<int>(0, 9)(random)) {
    case 0:
      filters.includeArchived = true;
      break;
    case 1:
      filters.addKind(SearchKind::entry);
      filters.collectionUid = GeneratedWorkspace::firstCollectionUid();
      break;
    case 2:
      filters.editedSince =
          Page::Time(std::chrono::milliseconds(GeneratedWorkspace::kNewestEdit - 30LL * 24 * 3600 * 1000));
      break;
    case 3:
      filters.addKind(SearchKind::page);
      break;
    default:
      break;
  }
  return filters;
}

struct Tally {
  int exact = 0;
  int bounded = 0;
  int like = 0;
};

// One full-text statement of a query: exact below the bound, and past it
// title rows first, then the others, all real matches that pass the filter.
void checkFullText(SqlSession& s, const std::string& raw, bool words, const std::string& match,
                   const SearchFilters& filters, Tally& tally) {
  const std::string table = words ? "search_words" : "search_grams";
  const std::string rank = words ? "bm25(search_words, 10.0, 1.0)" : "bm25(search_grams)";
  const int limit = SearchRepository::kFullTextLimit;
  const std::vector<SearchHit> ours = words ? SearchHitQueries::words(s, match, filters, limit)
                                            : SearchHitQueries::grams(s, match, filters, limit);
  const std::size_t matching = matchingRows(s, table, match);
  SCOPED_TRACE(raw + " -> " + match + " (" + std::to_string(matching) + " rows)");
  if (matching <= SearchHitQueries::kExactRows || filters.collectionUid || filters.editedSince ||
      !filters.kinds.empty()) {
    ++tally.exact;
    EXPECT_TRUE(sameHits(ours, plainFullText(s, table, rank, match, filters, limit)));
    return;
  }
  ++tally.bounded;
  const std::set<std::string> passing = passingRefs(s, table, match, filters);
  EXPECT_EQ(ours.size(), std::min<std::size_t>(static_cast<std::size_t>(limit), passing.size()));
  std::set<std::string> seen;
  bool pastTitles = false;
  for (const SearchHit& hit : ours) {
    EXPECT_TRUE(passing.count(hit.ref)) << hit.ref;
    EXPECT_TRUE(seen.insert(hit.ref).second) << hit.ref << " twice";
    if (!words) continue;
    pastTitles = pastTitles || !hit.isTitle();
    EXPECT_FALSE(pastTitles && hit.isTitle()) << hit.ref << " after a body row";
  }
}

// The short CJK statements against LIKE over the stored texts (`plain`,
// every row it finds): titles before blocks, and the same rows as LIKE
// finds when they fit the limit; past it, as many rows, each one that LIKE
// finds.
void checkShortCjk(const std::vector<SearchHit>& ours, const std::vector<SearchHit>& plain) {
  const auto limit = static_cast<std::size_t>(SearchRepository::kLikeLimit);
  std::set<std::string> found;
  for (const SearchHit& hit : plain) found.insert(hit.ref);
  std::set<std::string> seen;
  bool pastTitles = false;
  for (const SearchHit& hit : ours) {
    EXPECT_TRUE(found.count(hit.ref)) << hit.ref << " is no LIKE match";
    EXPECT_TRUE(seen.insert(hit.ref).second) << hit.ref << " twice";
    pastTitles = pastTitles || !hit.isTitle();
    EXPECT_FALSE(pastTitles && hit.isTitle()) << hit.ref << " after a block";
  }
  EXPECT_EQ(ours.size(), std::min(limit, plain.size()));
  if (plain.size() <= limit) {
    EXPECT_EQ(seen, found);
  }
}

TEST_F(SearchDifferentialTest, RandomQueriesKeepThePlainStatementsRows) {
  std::mt19937 random(2024);
  const Tally tally = awaitTask(db->run([&random](SqlSession& s) {
    QueryMaker maker(s, random);
    Tally counts;
    for (int i = 0; i < kQueries; ++i) {
      const QString raw = maker.next();
      const SearchFilters filters = randomFilters(random);
      const SearchQuery query(raw);
      const std::string text = raw.toStdString();
      if (const auto match = query.wordMatch()) checkFullText(s, text, true, *match, filters, counts);
      if (const auto match = query.trigramMatch()) checkFullText(s, text, false, *match, filters, counts);
      if (!query.wordMatch() && !query.shortCjkTokens().empty()) {
        ++counts.like;
        SCOPED_TRACE(text);
        const QString token = query.shortCjkTokens().front();
        checkShortCjk(SearchHitQueries::shortCjk(s, token, filters, SearchRepository::kLikeLimit),
                      plainLike(s, SearchQuery::likePattern(token), filters, std::numeric_limits<int>::max()));
      }
    }
    return counts;
  }));
  // Every path was taken often enough to mean something.
  EXPECT_GT(tally.exact, 1000);
  EXPECT_GT(tally.bounded, 50);
  EXPECT_GT(tally.like, 50);
}

}  // namespace
}  // namespace vellumo
