// Folding, tokens, their classes and lengths, match ranges and snippets in
// UTF-16 offsets, checked against Python (its own lower case, unicodedata and
// the regex module) over a mixed corpus of Latin with accents and combining
// marks, CJK, emoji, other scripts and Unicode punctuation, symbols and
// spaces.
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include "search/search_match.h"
#include "model/search_text/search_query.h"
#include "model/search_text/search_text.h"

namespace vellumo {
namespace {

// Compares the search text code with a second implementation in Python, so that the expected
// values need not be written by hand. The whole corpus goes to the script in one run, as one JSON
// object per line, and one row per case comes back. The test matches rows to cases by position and
// compares each stage in turn: normalized query, tokens, folded source, match ranges and snippet.
struct ReferenceCase {
  const char* query;
  const char* source;
};

// A long text whose first match of "strasse" starts at 116, so that the
// cut starts (at 56) and ends (at 242) inside a surrogate pair.
const std::string kLong = std::string(55, 'x') + "🎉🎉" + std::string(57, 'z') + "Straße meets the STRASSE " +
                          std::string(100, 'y') + "𠀋𠀋𠀋 tail";

// Some entries keep a pointer into kLong, so kLong must be defined above this list and must not
// change.
const std::vector<ReferenceCase> kCorpus = {
    {"r&d notes+ideas", "the r&d team keeps notes and ideas, notes+ideas"},
    {"a+b=c €5 ½ №7", "sum a+b=c costs €5 or ½ of №7"},
    {"東京タワー ラーメン", "東京タワーの近くでラーメンを食べた。東京タワー！"},
    {"カー 東京", "カーナビと東京の地図、カーテン"},
    {"「引用」、句読点。", "彼は「引用」と言った、句読点。"},
    {"𠀋 ab𠀋", "astral 𠀋 and ab𠀋 and 𠀋𠀋"},
    {"👩‍💻 code 🎉party", "👩‍💻 writes code at the 🎉party 🎉"},
    {"한국어 검색", "한국어 문서에서 검색하기: 한국어"},
    {"नमस्ते दुनिया", "नमस्ते दुनिया, फिर से नमस्ते"},
    {"สวัสดี ครับ", "สวัสดีครับ ทุกคน สวัสดี"},
    {"مرحبا بالعالم", "قال مرحبا بالعالم ثم مرحبا"},
    {"tab\tline\nnbsp\u00a0ideo\u3000space", "tab line nbsp ideo space tabline"},
    {"zero\u200bwidth soft\u00adhyphen", "zero\u200bwidth and soft\u00adhyphen"},
    {"notes \u200b \u200b\u2060\ufeff ideas", "notes and ideas"},
    {"«guillemets» „quotes“ ‹one›", "«guillemets» and „quotes“ ‹one›"},
    {"x—y–z ~tilde~ @at #hash", "x—y–z ~tilde~ @at #hash x y z"},
    {"aaa", "aaaaaaa aa aaa"},
    {"ab abc", "xabcx ab abc abab"},
    {"🎉", "🎉🎉 🎉"},
    {"数学 ∑∫ ≠ 3", "数学では∑∫を使い≠と3"},
    // Texts that folding changes: upper case, the letter table, combining
    // marks (which fold away), expansions and Turkish dotted I.
    {"  Ärger ÉCOLE ", "ÄRGER an der École, ärger"},
    {"strasse", "Die Straße, die STRASSE"},
    {"aesop oe", "Æsop und Œuvre, aesop"},
    {"cafe", "cafe\u0301 und Café"},
    {"istanbul", "İstanbul ve ıstanbul"},
    {"σοφια", "ΣΟΦΙΑ σοφία Σοφια"},
    {"łodz đak", "Łódź and Đak"},
    {"strasse tail", kLong.c_str()},
    {"yyyy", kLong.c_str()},
    {"nothing", kLong.c_str()},
};

// Returns null JSON when Python does not start, does not finish in time or exits with an error.
// Its size is 0, so all of these end at the size check in the test.
nlohmann::json referenceFor(const std::vector<ReferenceCase>& cases) {
  QProcess python;
  python.start(QStringLiteral("python3"), {QStringLiteral(VELLUMO_SOURCE_DIR "/tests/search/reference/tokens.py")});
  if (!python.waitForStarted(10000)) return {};
  for (const ReferenceCase& c : cases) {
    // dump() escapes line breaks inside strings, so a query that holds a newline still takes up
    // one line.
    const nlohmann::json line = {{"query", c.query}, {"source", c.source}};
    python.write(QByteArray::fromStdString(line.dump() + "\n"));
  }
  // Ends the script's input. Without it, a script that reads to the end would keep waiting until
  // the timeout below.
  python.closeWriteChannel();
  if (!python.waitForFinished(60000) || python.exitCode() != 0) return {};
  nlohmann::json rows = nlohmann::json::array();
  for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
    // Output that ends in a newline splits into a last empty piece, which is not valid JSON and
    // would make parse() throw.
    if (!line.isEmpty()) rows.push_back(nlohmann::json::parse(line.toStdString()));
  }
  return rows;
}

// Turns the ranges into plain number lists, the form in which they stand in the JSON.
std::vector<std::vector<int>> pairs(const std::vector<MatchRange>& ranges) {
  std::vector<std::vector<int>> out;
  for (const auto& [start, end] : ranges) out.push_back({start, end});
  return out;
}

TEST(SearchReferenceTest, FoldingTokensRangesAndSnippetsAgreeWithPython) {
  const nlohmann::json reference = referenceFor(kCorpus);
  // Has to stop the test, since the loop indexes reference by the corpus position.
  ASSERT_EQ(reference.size(), kCorpus.size()) << "python3 with the regex module is needed";
  for (std::size_t i = 0; i < kCorpus.size(); ++i) {
    const QString queryText = QString::fromUtf8(kCorpus[i].query);
    const QString source = QString::fromUtf8(kCorpus[i].source);
    SCOPED_TRACE(kCorpus[i].query);
    const nlohmann::json& expected = reference[i];
    const SearchQuery query(queryText);
    EXPECT_EQ(query.text().toStdString(), expected["text"].get<std::string>());

    std::vector<std::string> tokens;
    std::vector<bool> cjk;
    std::vector<int> points;
    for (const QString& token : query.tokens()) {
      tokens.push_back(token.toStdString());
      cjk.push_back(SearchQuery::isCjk(token));
      points.push_back(SearchQuery::codePoints(token));
    }
    EXPECT_EQ(tokens, expected["tokens"].get<std::vector<std::string>>());
    EXPECT_EQ(cjk, expected["cjk"].get<std::vector<bool>>());
    EXPECT_EQ(points, expected["points"].get<std::vector<int>>());

    const FoldedText folded = SearchText::fold(source);
    EXPECT_EQ(folded.text.toStdString(), expected["folded"].get<std::string>());
    // Folding can change the length, as when "Straße" becomes "strasse", six units to seven. The
    // offsets lead from the folded text back to the source, and the ranges below depend on them.
    EXPECT_EQ(folded.offsets, expected["offsets"].get<std::vector<int>>());

    EXPECT_EQ(pairs(SearchMatch::ranges(source, query)), expected["ranges"].get<std::vector<std::vector<int>>>());
    // For kLong and "strasse tail" the first match is 116 to 122, so the plain cut would be 56 to
    // 242. Both ends fall inside a surrogate pair, at 55 and 241, and widening to whole pairs
    // gives 55 to 243.
    const SearchSnippet snippet = SearchSnippet::build(source, query, std::nullopt);
    EXPECT_EQ(snippet.start, expected["snippet"]["start"].get<int>());
    // The script gives only start and length, in UTF-16 units; the expected text is cut from the
    // source here.
    EXPECT_EQ(snippet.text, source.mid(snippet.start, expected["snippet"]["length"].get<int>()));
    EXPECT_EQ(pairs(snippet.ranges), expected["snippet"]["ranges"].get<std::vector<std::vector<int>>>());
  }
}

}  // namespace
}  // namespace vellumo
