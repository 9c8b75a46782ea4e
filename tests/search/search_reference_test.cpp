// Tokens, their classes and lengths, and match ranges in UTF-16 offsets,
// checked against Python's regex module over a mixed corpus of Latin,
// CJK, emoji, other scripts and Unicode punctuation, symbols and spaces.
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include "search/search_match.h"
#include "search/search_query.h"

namespace vellumo {
namespace {

struct ReferenceCase {
  const char* query;
  const char* source;
};

// Query and source texts that folding leaves as they are (lower case, no
// accents), so the reference sees exactly what the query splits and
// matches.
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
    {"«guillemets» „quotes“ ‹one›", "«guillemets» and „quotes“ ‹one›"},
    {"x—y–z ~tilde~ @at #hash", "x—y–z ~tilde~ @at #hash x y z"},
    {"aaa", "aaaaaaa aa aaa"},
    {"ab abc", "xabcx ab abc abab"},
    {"🎉", "🎉🎉 🎉"},
    {"数学 ∑∫ ≠ 3", "数学では∑∫を使い≠と3"},
};

nlohmann::json referenceFor(const std::vector<ReferenceCase>& cases) {
  QProcess python;
  python.start(QStringLiteral("python3"), {QStringLiteral(VELLUMO_SOURCE_DIR "/tests/search/reference/tokens.py")});
  if (!python.waitForStarted(10000)) return {};
  for (const ReferenceCase& c : cases) {
    const nlohmann::json line = {{"query", c.query}, {"source", c.source}};
    python.write(QByteArray::fromStdString(line.dump() + "\n"));
  }
  python.closeWriteChannel();
  if (!python.waitForFinished(60000) || python.exitCode() != 0) return {};
  nlohmann::json rows = nlohmann::json::array();
  for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
    if (!line.isEmpty()) rows.push_back(nlohmann::json::parse(line.toStdString()));
  }
  return rows;
}

TEST(SearchReferenceTest, TokensClassesLengthsAndRangesAgreeWithPythonsRegexModule) {
  const nlohmann::json reference = referenceFor(kCorpus);
  ASSERT_EQ(reference.size(), kCorpus.size()) << "python3 with the regex module is needed";
  for (std::size_t i = 0; i < kCorpus.size(); ++i) {
    const QString queryText = QString::fromUtf8(kCorpus[i].query);
    const QString source = QString::fromUtf8(kCorpus[i].source);
    SCOPED_TRACE(kCorpus[i].query);
    const SearchQuery query(queryText);
    ASSERT_EQ(query.text(), queryText) << "the corpus must be in folded form";

    std::vector<std::string> tokens;
    std::vector<bool> cjk;
    std::vector<int> points;
    for (const QString& token : query.tokens()) {
      tokens.push_back(token.toStdString());
      cjk.push_back(SearchQuery::isCjk(token));
      points.push_back(SearchQuery::codePoints(token));
    }
    EXPECT_EQ(tokens, reference[i]["tokens"].get<std::vector<std::string>>());
    EXPECT_EQ(cjk, reference[i]["cjk"].get<std::vector<bool>>());
    EXPECT_EQ(points, reference[i]["points"].get<std::vector<int>>());

    std::vector<std::vector<int>> ranges;
    for (const auto& [start, end] : SearchMatch::ranges(source, query)) ranges.push_back({start, end});
    EXPECT_EQ(ranges, reference[i]["ranges"].get<std::vector<std::vector<int>>>());
  }
}

}  // namespace
}  // namespace vellumo
