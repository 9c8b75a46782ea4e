// Markdown import: blocks, inline spans, escapes, long lines and depths.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "editor/input/markdown_importer.h"
#include "editor/input/markdown_inline.h"

namespace vellumo {
namespace {

// "type indent runs props" per block, props only when not empty.
std::vector<std::string> described(const std::vector<BlockSpec>& blocks) {
  std::vector<std::string> out;
  for (const auto& block : blocks) {
    std::string line = block.type + " " + std::to_string(block.indent) + " " + block.text.toJsonText();
    if (!block.props.empty()) line += " " + block.props.dump();
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> imported(const std::string& text) {
  return described(MarkdownImporter::parse(QString::fromStdString(text)));
}

struct Case {
  const char* name;
  std::string text;
  std::vector<std::string> blocks;
};

// Cases go by their names in test lists.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class MarkdownBlocks : public ::testing::TestWithParam<Case> {};

TEST_P(MarkdownBlocks, ImportsAs) { EXPECT_EQ(imported(GetParam().text), GetParam().blocks); }

// A reader asked for the least it can give (one line, or a whole code
// block) per part gives the same blocks: a list's depths, a code block and
// the blank lines at the end do not depend on where the parts end.
TEST_P(MarkdownBlocks, ReadLineByLineGivesTheSameBlocks) {
  MarkdownImporter::Reader reader(QString::fromStdString(GetParam().text));
  std::vector<BlockSpec> blocks;
  while (!reader.atEnd()) {
    for (auto& block : reader.next(1)) blocks.push_back(std::move(block));
  }
  EXPECT_EQ(described(blocks), GetParam().blocks);
  EXPECT_TRUE(reader.next(1).empty()) << "nothing after the end";
}

const std::string kUid = "0123456789abcdef0123456789abcdef";

INSTANTIATE_TEST_SUITE_P(
    Lines, MarkdownBlocks,
    ::testing::Values(
        Case{"empty", "", {}},
        Case{"blanks", " \n\t\n", {}},
        Case{"plain lines keep their syntax", "a **word**\n\nb _c_\n\n",
             {R"(paragraph 0 [{"t":"a **word**"}])", "paragraph 0 []", R"(paragraph 0 [{"t":"b _c_"}])"}},
        Case{"a heading makes the rest markdown", "# Title\na **word**\n\n",
             {R"(heading1 0 [{"t":"Title"}])", R"(paragraph 0 [{"t":"a "},{"t":"word","m":["bold"]}])"}},
        Case{"heading levels", "## Two\n### Three\n#### Four\n###### Six\n####### Seven",
             {R"(heading2 0 [{"t":"Two"}])", R"(heading3 0 [{"t":"Three"}])", R"(heading3 0 [{"t":"Four"}])",
              R"(heading3 0 [{"t":"Six"}])", R"(paragraph 0 [{"t":"####### Seven"}])"}},
        Case{"carriage returns", "# A\r\nb\rc", {R"(heading1 0 [{"t":"A"}])", R"(paragraph 0 [{"t":"b"}])",
                                                 R"(paragraph 0 [{"t":"c"}])"}},
        Case{"to-dos and lists", "- [x] done\n- [ ] open\n* star\n3) three\n- [X]",
             {R"(todo 0 [{"t":"done"}] {"checked":true})", R"(todo 0 [{"t":"open"}] {"checked":false})",
              R"(bulleted 0 [{"t":"star"}])", R"(numbered 0 [{"t":"three"}])", R"(todo 0 [] {"checked":true})"}},
        Case{"indents", "- a\n    - b\n\t- c\n        - d\n- e",
             {R"(bulleted 0 [{"t":"a"}])", R"(bulleted 1 [{"t":"b"}])", R"(bulleted 1 [{"t":"c"}])",
              R"(bulleted 2 [{"t":"d"}])", R"(bulleted 0 [{"t":"e"}])"}},
        Case{"first line indented", "    - a\n- b", {R"(bulleted 0 [{"t":"a"}])", R"(bulleted 0 [{"t":"b"}])"}},
        Case{"a list indented alike stays flat", "  * a\n  * b\n    * c\n  * d",
             {R"(bulleted 0 [{"t":"a"}])", R"(bulleted 0 [{"t":"b"}])", R"(bulleted 1 [{"t":"c"}])",
              R"(bulleted 0 [{"t":"d"}])"}},
        Case{"dividers before lists", "---\n* * *\n_ _ _\n- - x",
             {"divider 0 []", "divider 0 []", "divider 0 []", R"(bulleted 0 [{"t":"- x"}])"}},
        Case{"quote", ">quoted\n> *it*", {R"(quote 0 [{"t":"quoted"}])", R"(quote 0 [{"t":"it","m":["italic"]}])"}},
        Case{"fence with language", "```python\nx = 1\n\ny = 2\n```\nafter",
             {R"(code 0 [{"t":"x = 1\n\ny = 2"}] {"language":"python","wrap":false})", R"(paragraph 0 [{"t":"after"}])"}},
        Case{"tilde fence ignores backtick fence", "~~~\n```\n**a**\n~~~",
             {R"(code 0 [{"t":"```\n**a**"}] {"language":"","wrap":false})"}},
        Case{"unclosed fence takes the rest", "```\n# not a heading\n- nor a list",
             {R"(code 0 [{"t":"# not a heading\n- nor a list"}] {"language":"","wrap":false})"}},
        Case{"empty fence", "```\n```", {R"(code 0 [] {"language":"","wrap":false})"}},
        Case{"mention in a plain line", "see vellumo://page/" + kUid + " now",
             {R"(paragraph 0 [{"t":"see "},{"p":")" + kUid + R"("},{"t":" now"}])"}},
        Case{"upper-case page address stays text", "vellumo://page/0123456789ABCDEF0123456789abcdef",
             {R"(paragraph 0 [{"t":"vellumo://page/0123456789ABCDEF0123456789abcdef"}])"}},
        Case{"mention inside a markdown link label", "# x\n[go vellumo://page/" + kUid + "](https://a.example)",
             {R"(heading1 0 [{"t":"x"}])",
              R"(paragraph 0 [{"t":"go ","l":"https://a.example"},{"p":")" + kUid + R"("}])"}}));

struct InlineCase {
  const char* name;
  std::string text;
  std::string runs;
};

void PrintTo(const InlineCase& c, std::ostream* out) { *out << c.name; }

class MarkdownSpans : public ::testing::TestWithParam<InlineCase> {};

TEST_P(MarkdownSpans, ParseAs) {
  EXPECT_EQ(MarkdownImporter::inlineText(QString::fromStdString(GetParam().text)).toJsonText(), GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, MarkdownSpans,
    ::testing::Values(
        InlineCase{"bold", "a **b** c", R"([{"t":"a "},{"t":"b","m":["bold"]},{"t":" c"}])"},
        InlineCase{"bold underscores", "__b__", R"([{"t":"b","m":["bold"]}])"},
        InlineCase{"strike", "~~s~~", R"([{"t":"s","m":["strike"]}])"},
        InlineCase{"highlight", "==h==", R"([{"t":"h","m":["hl:yellow"]}])"},
        InlineCase{"underline", "<u>u</u>", R"([{"t":"u","m":["underline"]}])"},
        InlineCase{"italic star", "*i*", R"([{"t":"i","m":["italic"]}])"},
        InlineCase{"italic underscore", "_i_ x", R"([{"t":"i","m":["italic"]},{"t":" x"}])"},
        InlineCase{"intraword underscores stay", "snake_case_name", R"([{"t":"snake_case_name"}])"},
        InlineCase{"star after a word is not italic", "a*b*", R"([{"t":"a*b*"}])"},
        InlineCase{"star before a space does not open", "* a*", R"([{"t":"* a*"}])"},
        InlineCase{"italic inside bold", "**a *b* c**",
                   R"([{"t":"a ","m":["bold"]},{"t":"b","m":["bold","italic"]},{"t":" c","m":["bold"]}])"},
        InlineCase{"code span is not parsed further", "`**x**` y",
                   R"([{"t":"**x**","m":["code"]},{"t":" y"}])"},
        InlineCase{"code inside bold", "**`c`**", R"([{"t":"c","m":["bold","code"]}])"},
        InlineCase{"earliest construct wins", "*a **b** c*", R"([{"t":"a *","m":["italic"]},{"t":"b** c*"}])"},
        InlineCase{"link", "[label](https://x.example/a)", R"([{"t":"label","l":"https://x.example/a"}])"},
        InlineCase{"link label is not parsed", "[**l**](https://x.example)",
                   R"([{"t":"**l**","l":"https://x.example"}])"},
        InlineCase{"invalid link scheme keeps the label", "[l](javascript:x)", R"([{"t":"l"}])"},
        InlineCase{"link target ends at the first parenthesis", "[l](https://a.example/(1))",
                   R"x([{"t":"l","l":"https://a.example/(1"},{"t":")"}])x"},
        InlineCase{"link target with a space is no link", "[l](a b)", R"x([{"t":"[l](a b)"}])x"},
        InlineCase{"escaped stars", R"(\*not\*)", R"([{"t":"*not*"}])"},
        InlineCase{"escaped backslash then italic", R"(\\*i*)", R"([{"t":"\\"},{"t":"i","m":["italic"]}])"},
        InlineCase{"other backslashes stay", R"(a\b \n)", R"([{"t":"a\\b \\n"}])"},
        InlineCase{"escaped code in a code span", R"(`a\*b`)", R"([{"t":"a*b","m":["code"]}])"},
        InlineCase{"private-use characters are kept", "\xee\x82\xb0 *x* \xee\x80\xaa",
                   "[{\"t\":\"\xee\x82\xb0 \"},{\"t\":\"x\",\"m\":[\"italic\"]},{\"t\":\" \xee\x80\xaa\"}]"},
        InlineCase{"unclosed delimiters stay", "**a ~~b ==c <u>d `e [f](",
                   R"([{"t":"**a ~~b ==c <u>d `e [f]("}])"},
        InlineCase{"bold needs inner text", "****", R"([{"t":"****"}])"},
        InlineCase{"two stars then one stay", "**a*", R"([{"t":"**a*"}])"},
        InlineCase{"non-ASCII word before underscore", "é_a_", R"([{"t":"é_a_"}])"}));

TEST(MarkdownImport, PrivateUseCharactersSurviveThePlainPath) {
  const QString text = QStringLiteral("prompt \uE0B0 and \uE02A");
  const auto blocks = MarkdownImporter::parse(text);
  ASSERT_EQ(blocks.size(), 1U);
  EXPECT_EQ(blocks[0].text.toJsonText(), R"([{"t":")" + text.toStdString() + R"("}])");
}

TEST(MarkdownImport, LongLinesSplitIntoBlocksOfTheSameKind) {
  struct Row {
    std::string prefix;
    std::size_t length;
    std::vector<std::size_t> parts;
  };
  for (const auto& row : std::vector<Row>{{"", 45000, {20000, 20000, 5000}},
                                          {"- ", 40000, {20000, 20000}},
                                          {"", 20000, {20000}}}) {
    const auto blocks = MarkdownImporter::parse(QString::fromStdString(row.prefix + std::string(row.length, 'x')));
    std::vector<std::size_t> lengths;
    for (const auto& block : blocks) {
      lengths.push_back(block.text.length());
      EXPECT_EQ(block.type, blocks.front().type);
    }
    EXPECT_EQ(lengths, row.parts) << row.prefix << row.length;
  }
}

// A long line is cut into blocks while its spans are read; the blocks are
// those of the whole line's runs cut afterwards, spans, mentions and
// characters outside the basic plane across the cuts included.
TEST(MarkdownImport, ALongLineCutWhileReadGivesTheBlocksOfTheWholeLineCut) {
  const std::string mention = "vellumo://page/0123456789abcdef0123456789abcdef";
  std::string spans;
  while (spans.size() < 80000) spans += "**bold** plain *it* `code` ==mark== ";
  struct Row {
    const char* name;
    std::string prefix;
    std::string body;
    BlockType type;
  };
  const std::vector<Row> rows = {
      {"spans", "", spans, BlockType::paragraph},
      {"spans in a list item", "- ", spans, BlockType::bulleted},
      {"a mention at the cut", "", std::string(19999, 'x') + mention + " " + spans, BlockType::paragraph},
      {"a pair of surrogates at the cut", "", std::string(19999, 'x') + "\xF0\x9F\x98\x80" + spans, BlockType::paragraph},
      {"a span across the cut", "", std::string(19990, 'x') + "**twenty bold letters**" + spans, BlockType::paragraph},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The heading makes the text Markdown.
    auto cutWhileRead = MarkdownImporter::parse(QString::fromStdString("# Title\n" + row.prefix + row.body));
    ASSERT_FALSE(cutWhileRead.empty());
    cutWhileRead.erase(cutWhileRead.begin());
    const auto cutAfter = MarkdownImporter::splitLong(
        {BlockSpec::forType(row.type, 0, MarkdownImporter::inlineText(QString::fromStdString(row.body)))});
    ASSERT_GT(cutAfter.size(), 2U);
    ASSERT_EQ(cutWhileRead.size(), cutAfter.size());
    for (std::size_t i = 0; i < cutAfter.size(); ++i) {
      EXPECT_EQ(cutWhileRead[i].type, cutAfter[i].type) << i;
      EXPECT_EQ(cutWhileRead[i].text.toJsonText(), cutAfter[i].text.toJsonText()) << i;
      EXPECT_LE(cutWhileRead[i].text.length(), MarkdownImporter::kMaxBlockLength) << i;
    }
  }
}

// A run of no length (an object this version does not know) right at a
// cut opens the next block when text follows it, and stays with the last
// block when nothing does.
TEST(MarkdownImport, ARunOfNoLengthAtACutGoesWithTheTextAfterIt) {
  const UnknownRun unknown{nlohmann::ordered_json{{"type", "future"}}};
  const std::string full(MarkdownImporter::kMaxBlockLength, 'x');
  const auto blocks = MarkdownImporter::splitLong(
      {BlockSpec::forType(BlockType::paragraph, 0, BlockText({TextRun(full), unknown, TextRun("after")})),
       BlockSpec::forType(BlockType::paragraph, 0, BlockText({TextRun(full + full), unknown}))});
  ASSERT_EQ(blocks.size(), 4U);
  EXPECT_EQ(blocks[0].text, BlockText({TextRun(full)}));
  EXPECT_EQ(blocks[1].text, BlockText({unknown, TextRun("after")}));
  EXPECT_EQ(blocks[2].text, BlockText({TextRun(full)}));
  EXPECT_EQ(blocks[3].text, BlockText({TextRun(full), unknown}));
}

TEST(MarkdownImport, ThousandsOfSpansOnOneLineKeepEverySpan) {
  std::string line;
  for (int i = 0; i < 5000; ++i) line += "**b** *i* `c` ";
  const BlockText text = MarkdownImporter::inlineText(QString::fromStdString(line));
  int bold = 0;
  int italic = 0;
  int code = 0;
  for (const auto& run : text.runs()) {
    const auto& t = std::get<TextRun>(run);
    bold += t.hasMark(TextMark::bold);
    italic += t.hasMark(TextMark::italic);
    code += t.hasMark(TextMark::code);
  }
  EXPECT_EQ(bold, 5000);
  EXPECT_EQ(italic, 5000);
  EXPECT_EQ(code, 5000);
}

TEST(MarkdownImport, EveryStyledSpanNestsInTheOthers) {
  const BlockText text = MarkdownImporter::inlineText(QStringLiteral("**__~~==<u>*_x_*</u>==~~__**"));
  ASSERT_EQ(text.runs().size(), 1U);
  const auto& run = std::get<TextRun>(text.runs().front());
  EXPECT_EQ(run.text(), "x");
  EXPECT_EQ(run.marks(), (std::vector<TextMark>{TextMark::bold, TextMark::italic, TextMark::underline, TextMark::strike}));
  EXPECT_EQ(run.highlight(), std::optional<std::string>("yellow"));
}

}  // namespace
}  // namespace vellumo
