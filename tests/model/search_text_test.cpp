#include "model/search_text/search_text.h"

#include <gtest/gtest.h>

#include <thread>

#include "model/search_text/search_refs.h"

namespace vellumo {
namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

struct FoldCase {
  const char* source;
  const char* folded;
  std::vector<int> offsets;
};

TEST(SearchTextTest, FoldsWithOffsetsIntoTheSource) {
  const std::vector<FoldCase> cases = {
      {"", "", {}},
      {"Æsop", "aesop", {0, 0, 1, 2, 3}},
      {"Straße", "strasse", {0, 1, 2, 3, 4, 4, 5}},
      {"e\xCC\x81x", "ex", {0, 2}},  // e, U+0301, x: the mark folds away
      {"ÉCOLE", "ecole", {0, 1, 2, 3, 4}},
      {"a\xF0\x9F\x98\x80" "b", "a\xF0\x9F\x98\x80" "b", {0, 1, 1, 3}},
      {"łı", "li", {0, 1}},
      {"ǎðþ", "ǎðþ", {0, 1, 2}},  // not in the table: only lower-cased
      {"  Œuvre ", "  oeuvre ", {0, 1, 2, 2, 3, 4, 5, 6, 7}},
      {"İ", "i", {0}},  // full lower case gives i + U+0307, and the mark folds away
      {"ÀÑÇ", "anc", {0, 1, 2}},
  };
  for (const auto& c : cases) {
    const auto source = q(c.source);
    const auto folded = SearchText::fold(source);
    EXPECT_EQ(folded.text, q(c.folded)) << c.source;
    EXPECT_EQ(folded.offsets, c.offsets) << c.source;
    EXPECT_EQ(folded.sourceLength, source.size()) << c.source;
    EXPECT_EQ(SearchText::normalize(source), q(c.folded)) << c.source;
    EXPECT_EQ(SearchText::normalize(std::string(c.source)), std::string(c.folded)) << c.source;
  }
}

TEST(SearchTextTest, UnpairedSurrogatesPassThroughAlone) {
  QString source;
  source += QChar(0xD83D);
  source += u'A';
  const auto folded = SearchText::fold(source);
  ASSERT_EQ(folded.text.size(), 2);
  EXPECT_EQ(folded.text[0], QChar(0xD83D));
  EXPECT_EQ(folded.text[1], u'a');
  EXPECT_EQ(folded.offsets, (std::vector<int>{0, 1}));
}

TEST(SearchTextTest, MatchesMapBackToWholeSourceCharacters) {
  const auto strasse = SearchText::fold(q("Straße"));
  // "ss" (4..6) is the ß alone (4..5); "stras" (0..5) ends inside the ß
  // and takes all of it (0..5).
  EXPECT_EQ(strasse.sourceStart(4), 4);
  EXPECT_EQ(strasse.sourceEnd(6), 5);
  EXPECT_EQ(strasse.sourceEnd(5), 5);
  EXPECT_EQ(strasse.sourceEnd(7), 6);
  EXPECT_EQ(strasse.sourceStart(0), 0);
  const auto accent = SearchText::fold(q("e\xCC\x81x"));
  // The e ends after the accent that followed it.
  EXPECT_EQ(accent.sourceStart(0), 0);
  EXPECT_EQ(accent.sourceEnd(1), 2);
  EXPECT_EQ(accent.sourceEnd(2), 3);
  // Out-of-range indexes.
  EXPECT_EQ(strasse.sourceStart(99), 6);
  EXPECT_EQ(strasse.sourceStart(-3), 0);
  EXPECT_EQ(strasse.sourceEnd(0), 0);
  EXPECT_EQ(strasse.sourceEnd(99), 6);
  const auto empty = SearchText::fold(QString());
  EXPECT_EQ(empty.sourceStart(-1), 0);
  EXPECT_EQ(empty.sourceStart(0), 0);
  EXPECT_EQ(empty.sourceEnd(1), 0);
  // A trailing expansion runs to the end of the source.
  const auto trailing = SearchText::fold(q("aß"));
  EXPECT_EQ(trailing.sourceEnd(2), 2);
}

TEST(SearchTextTest, FoldsTheSameBeyondAFullCache) {
  // More distinct characters than one cache holds: those folded after it
  // filled up fold just the same.
  QString many;
  for (char32_t cp = 0x4E00; cp < 0x4E00 + SearchText::kCacheLimit + 500; ++cp) many += QChar(static_cast<char16_t>(cp));
  many += q("ÉŁß");
  const auto first = SearchText::fold(many);
  const auto second = SearchText::fold(many);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(first.text.endsWith(q("elss")));
}

TEST(SearchTextTest, FoldsOnSeveralThreadsAtOnce) {
  const auto source = q("Ångström Œuvre Straße ÉCOLE");
  const auto expected = SearchText::fold(source);
  std::vector<std::thread> threads;
  std::vector<FoldedText> results(4);
  for (std::size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) results[t] = SearchText::fold(source);
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, expected);
}

TEST(SearchRefsTest, ReferencesPutUidsAtFixedPositions) {
  const std::string page = "0123456789abcdef0123456789abcdef";
  const std::string property = "fedcba9876543210fedcba9876543210";
  EXPECT_EQ(SearchRefs::titleRef(page), "t:" + page);
  EXPECT_EQ(SearchRefs::blockRef(property), "b:" + property);
  const auto value = SearchRefs::propertyValue(page, property);
  EXPECT_EQ(value, "p:" + page + ":" + property);
  EXPECT_EQ(value.substr(SearchRefs::kPropertyUidSqlPosition - 1), property);
}

}  // namespace
}  // namespace vellumo
