// Query building, match ranges and snippets: the pure half of search.
#include <gtest/gtest.h>

#include <QtCore/QString>

#include "search/search_filters.h"
#include "search/search_match.h"
#include "model/search_text/search_query.h"

namespace vellumo {
namespace {

std::vector<std::string> utf8(const std::vector<QString>& texts) {
  std::vector<std::string> out;
  for (const QString& text : texts) out.push_back(text.toStdString());
  return out;
}

struct QueryCase {
  const char* raw;
  std::vector<std::string> tokens;
  std::optional<std::string> wordMatch;
  std::optional<std::string> trigramMatch;
  std::vector<std::string> shortCjk;
};

TEST(SearchQueryTest, TokensAndMatchExpressions) {
  const std::vector<QueryCase> cases = {
      {"", {}, std::nullopt, std::nullopt, {}},
      {"  ,;!? -- ", {}, std::nullopt, std::nullopt, {}},
      {"R&D notes+ideas", {"r", "d", "notes", "ideas"}, R"("r"* AND "d"* AND "notes"* AND "ideas"*)", std::nullopt, {}},
      {"Ärger", {"arger"}, R"("arger"*)", R"("arger")", {}},
      {"a", {"a"}, R"("a"*)", std::nullopt, {}},
      {"Ann Lee", {"ann", "lee"}, R"("ann"* AND "lee"*)", R"("ann" AND "lee")", {}},
      {"東京", {"東京"}, std::nullopt, std::nullopt, {"東京"}},
      {"東京都", {"東京都"}, R"("東京都"*)", R"("東京都")", {}},
      {"ab 東京", {"ab", "東京"}, R"("ab"*)", std::nullopt, {"東京"}},
      {"カー", {"カー"}, std::nullopt, std::nullopt, {"カー"}},
      // An astral character is one code point: with two letters it makes
      // three; an astral Han character alone is a short CJK token. Emoji are
      // symbols and separate tokens.
      {"ab\U0001D400", {"ab\U0001D400"}, "\"ab\U0001D400\"*", "\"ab\U0001D400\"", {}},
      {"\U00020000", {"\U00020000"}, std::nullopt, std::nullopt, {"\U00020000"}},
      {"tea😀cup", {"tea", "cup"}, R"("tea"* AND "cup"*)", R"("tea" AND "cup")", {}},
      {"  Tab\there ", {"tab", "here"}, R"("tab"* AND "here"*)", R"("tab" AND "here")", {}},
      // Pieces of invisible format characters alone are no tokens (as AND
      // terms they would match nothing); inside a word they stay.
      {"tea \u200b cup\u200b", {"tea", "cup\u200b"}, "\"tea\"* AND \"cup\u200b\"*", "\"tea\" AND \"cup\u200b\"", {}},
      {"\u200b\ufeff", {}, std::nullopt, std::nullopt, {}},
      // Control characters separate words: FTS5 would read a NUL inside a
      // quoted word as the end of the query.
      {"one\x01two\x7fthree", {"one", "two", "three"}, R"("one"* AND "two"* AND "three"*)",
       R"("one" AND "two" AND "three")", {}},
  };
  for (const QueryCase& c : cases) {
    const SearchQuery query(QString::fromUtf8(c.raw));
    EXPECT_EQ(utf8(query.tokens()), c.tokens) << c.raw;
    EXPECT_EQ(query.isEmpty(), c.tokens.empty()) << c.raw;
    EXPECT_EQ(query.wordMatch(), c.wordMatch) << c.raw;
    EXPECT_EQ(query.trigramMatch(), c.trigramMatch) << c.raw;
    EXPECT_EQ(utf8(query.shortCjkTokens()), c.shortCjk) << c.raw;
  }
}

TEST(SearchQueryTest, QuotingAndLikePatterns) {
  EXPECT_EQ(SearchQuery::quote(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
  EXPECT_EQ(SearchQuery::likePattern(QStringLiteral("50%_off")), "%50\\%\\_off%");
  EXPECT_EQ(SearchQuery::likePattern(QStringLiteral("a\\b")), "%a\\\\b%");
  EXPECT_EQ(SearchQuery::codePoints(QString::fromUtf8("😀x")), 2);
  EXPECT_TRUE(SearchQuery::isCjk(QString::fromUtf8("abcー")));
  EXPECT_FALSE(SearchQuery::isCjk(QString::fromUtf8("Привет")));
}

TEST(SearchFiltersTest, ConditionsAndArguments) {
  SearchFilters none;
  EXPECT_EQ(none.toSql().first, "p.trashed_at IS NULL AND p.is_template = 0 AND p.archived_at IS NULL");
  EXPECT_TRUE(none.toSql().second.empty());

  SearchFilters all;
  all.addKind(SearchKind::collection);
  all.addKind(SearchKind::page);
  all.addKind(SearchKind::entry);
  all.addKind(SearchKind::page);
  EXPECT_EQ(all.kinds.size(), 3u);
  EXPECT_EQ(all.toSql().first, none.toSql().first);

  SearchFilters some;
  some.addKind(SearchKind::collection);
  some.addKind(SearchKind::page);
  some.collectionUid = "c1";
  some.editedSince = Page::Time(std::chrono::milliseconds(1234));
  some.includeArchived = true;
  const auto [sql, args] = some.toSql();
  EXPECT_EQ(sql,
            "p.trashed_at IS NULL AND p.is_template = 0 AND (p.kind = 'collection' OR "
            "(p.kind = 'page' AND p.collection_uid IS NULL)) AND p.collection_uid = ? AND p.edited_at >= ?");
  EXPECT_EQ(args, (SqlArgs{std::string("c1"), std::int64_t{1234}}));
}

TEST(SearchFiltersTest, AdmitsByKindCollectionAndTime) {
  Page plain;
  plain.editedAt = Page::Time(std::chrono::milliseconds(100));
  Page entry = plain;
  entry.collectionUid = "c1";
  Page collection = plain;
  collection.kind = PageKind::collection;
  EXPECT_EQ(SearchKinds::of(plain), SearchKind::page);
  EXPECT_EQ(SearchKinds::of(entry), SearchKind::entry);
  EXPECT_EQ(SearchKinds::of(collection), SearchKind::collection);

  SearchFilters filters;
  EXPECT_TRUE(filters.admits(plain));
  filters.addKind(SearchKind::entry);
  EXPECT_FALSE(filters.admits(plain));
  EXPECT_TRUE(filters.admits(entry));
  filters.collectionUid = "c2";
  EXPECT_FALSE(filters.admits(entry));
  filters.collectionUid = "c1";
  filters.editedSince = Page::Time(std::chrono::milliseconds(100));
  EXPECT_TRUE(filters.admits(entry));
  filters.editedSince = Page::Time(std::chrono::milliseconds(101));
  EXPECT_FALSE(filters.admits(entry));
}

TEST(SearchMatchTest, RangesAreMappedToTheSourceAndMerged) {
  struct Case {
    const char* source;
    const char* query;
    std::vector<MatchRange> ranges;
  };
  const std::vector<Case> cases = {
      {"Notes and notes", "notes", {{0, 5}, {10, 15}}},
      {"Ärger im Büro", "arger buro", {{0, 5}, {9, 13}}},
      // Overlapping and touching ranges of different tokens become one.
      {"abcdef", "abcd cdef", {{0, 6}}},
      {"abcdef", "abc def", {{0, 6}}},
      {"Straße", "strasse", {{0, 6}}},
      {"nothing here", "zzz", {}},
      // Non-overlapping per token: "aa" in "aaaa" twice, not three times.
      {"aaaa", "aa", {{0, 4}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SearchMatch::ranges(QString::fromUtf8(c.source), SearchQuery(QString::fromUtf8(c.query))), c.ranges)
        << c.source << " / " << c.query;
  }
}

TEST(SearchMatchTest, SnippetWindows) {
  const SearchQuery query(QStringLiteral("needle"));
  // A short text without a match is the whole text.
  const SearchSnippet whole = SearchSnippet::build(QStringLiteral("short text"), query, "b1");
  EXPECT_EQ(whole.text, QStringLiteral("short text"));
  EXPECT_EQ(whole.start, 0);
  EXPECT_TRUE(whole.ranges.empty());
  EXPECT_EQ(whole.blockUid, "b1");
  EXPECT_EQ(whole.linkedTitle, std::nullopt);

  // A match at 100 of 1,000 units: the cut runs from 40 to the match end +
  // 120; a second match that ends past the cut is left out.
  QString text(1000, QLatin1Char('x'));
  text.replace(100, 6, QStringLiteral("needle"));
  text.replace(222, 6, QStringLiteral("needle"));
  const SearchSnippet cut = SearchSnippet::build(text, query, std::nullopt);
  EXPECT_EQ(cut.start, 40);
  EXPECT_EQ(cut.text.size(), 186);
  EXPECT_EQ(cut.ranges, (std::vector<MatchRange>{{60, 66}}));

  // Cuts never split a surrogate pair.
  QString astral = QString::fromUtf8("😀") + QString(59, QLatin1Char('y')) + QStringLiteral("needle");
  const auto [front, frontStart] = SearchMatch::window(astral, 61, 67);
  EXPECT_EQ(frontStart, 0);
  QString tail = QStringLiteral("needle") + QString(119, QLatin1Char('y')) + QString::fromUtf8("😀") + QStringLiteral("z");
  const auto [back, backStart] = SearchMatch::window(tail, 0, 6);
  EXPECT_EQ(backStart, 0);
  EXPECT_EQ(back.size(), 6 + 119 + 2);
  EXPECT_EQ(SearchSql::placeholders(3), "?, ?, ?");
  EXPECT_EQ(SearchSql::placeholders(0), "");
}

}  // namespace
}  // namespace vellumo
