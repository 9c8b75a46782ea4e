// The inline parser against the rules run as a plain recursive regex parse
// in Python (inline_reference.py) over random lines of Markdown syntax.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <nlohmann/json.hpp>

#include "editor/input/markdown_importer.h"

namespace vellumo {
namespace {

using nlohmann::json;

json runsOf(const BlockText& text) {
  json out = json::array();
  for (const auto& run : text.runs()) {
    const auto& t = std::get<TextRun>(run);
    json marks = json::array();
    for (auto mark : t.marks()) marks.push_back(std::string(mark.name()));
    out.push_back(json::array({t.text(), marks, t.highlight() ? json(*t.highlight()) : json(nullptr)}));
  }
  return out;
}

TEST(InlineReference, RandomLinesParseAsTheRecursiveRules) {
  // Syntax characters, words, spaces, escapes and a non-ASCII letter.
  const QStringList pieces{"*", "**", "_", "__", "~~", "==", "<u>", "</u>", "`", "[", "]", "(", ")", " ", "a", "bc",
                           "\\*", "\\_", "\\`", "\\", "é", "\t", "~", "=", "x_y"};
  QRandomGenerator random(20261217);
  QStringList lines;
  for (int i = 0; i < 3000; ++i) {
    QString line;
    const int length = 1 + int(random.bounded(24));
    for (int k = 0; k < length; ++k) line += pieces[int(random.bounded(qsizetype(pieces.size())))];
    lines.append(line);
  }
  json input = json::array();
  for (const auto& line : lines) input.push_back(line.toStdString());

  QProcess python;
  python.start("python3", {QStringLiteral(VELLUMO_TEST_SOURCE_DIR "/inline_reference.py")});
  ASSERT_TRUE(python.waitForStarted());
  python.write(QByteArray::fromStdString(input.dump()));
  python.closeWriteChannel();
  ASSERT_TRUE(python.waitForFinished(60000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  const json expected = json::parse(python.readAllStandardOutput().toStdString());
  ASSERT_EQ(expected.size(), input.size());

  int differing = 0;
  int styled = 0;  // the lines must exercise the rules, not just plain text
  for (std::size_t i = 0; i < input.size(); ++i) {
    for (const auto& run : expected[i]) styled += run[1].empty() && run[2].is_null() ? 0 : 1;
    const json ours = runsOf(MarkdownImporter::inlineText(lines[qsizetype(i)]));
    if (ours != expected[i] && ++differing <= 10) {
      ADD_FAILURE() << "line " << input[i].dump() << "\n ours:   " << ours.dump() << "\n python: " << expected[i].dump();
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(styled, 1000);
}

}  // namespace
}  // namespace vellumo
