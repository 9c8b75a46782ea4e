// Pages of blocks and the exact Markdown each one gives.
#include <gtest/gtest.h>

#include <map>

#include "export/block_markdown.h"
#include "export/block_tree.h"
#include "export_fixtures.h"

namespace vellumo {
namespace {

using testing::block;
using testing::paragraph;
using testing::plain;
using json = nlohmann::ordered_json;

// Page links read as their uid in double brackets; two attachments have
// exported files.
MarkdownRenderContext fixtureContext() {
  // The lambdas below use this map without capturing it, which works only because it is static.
  // The blank in one name and the underscore in the other exercise link encoding and label
  // escaping.
  static const std::map<std::string, ExportedAttachment> files = {
      {"att-pic", {"My pic.png", "attachments/My pic.png"}},
      {"att-doc", {"report_v2.pdf", "../attachments/report_v2.pdf"}},
  };
  // The link callback appends to the text it is handed instead of returning its own. The
  // attachment callback answers nullopt for an unknown id, which the cases with "gone" rely on.
  return {[](std::string& out, const std::string& uid) { out += "[[" + uid + "]]"; },
          [](const std::string& id) -> std::optional<ExportedAttachment> {
            const auto found = files.find(id);
            if (found == files.end()) return std::nullopt;
            return found->second;
          }};
}

// Takes the type by name, so a case can also use one the renderer does not know, such as "kanban".
Block item(const char* type, std::string text, int depth = 0) { return block(type, plain(std::move(text)), depth); }

// The Markdown is compared as a whole, so blank lines, trailing blanks and the last newline all
// count. The name only labels a failure.
struct PageCase {
  const char* name;
  std::vector<Block> blocks;
  std::string markdown;
};

// Texts count from n1, so each item's text shows the number it should be given.
std::vector<Block> numberedItems(int count) {
  std::vector<Block> blocks;
  for (int i = 1; i <= count; ++i) blocks.push_back(item("numbered", "n" + std::to_string(i)));
  return blocks;
}

// Depths 0, 3, 1 are read as 0, 1, 1: b may sit only one below a, and c then becomes b's sibling.
// Each bullet level adds two blanks until the eighth; items at depths 8 and 9 both get sixteen.
std::vector<PageCase> structureCases() {
  // A child is indented by the width of its parent's marker. "10. " is four characters wide, so
  // "under ten" gets four blanks, where a bullet's child gets two.
  std::vector<Block> ten = numberedItems(10);
  ten.push_back(paragraph("under ten", 1));
  // Line breaks inside a text become two blanks and a newline, with the next line indented or
  // prefixed to stay in its block: "D" gets four blanks for the width of "### ". A to-do counts as
  // done only when checked is the boolean true, so the string "true" leaves it open.
  return {
      {"empty page", {}, ""},
      {"depths are clamped to one below the previous block",
       {paragraph("a"), paragraph("b", 3), paragraph("c", 1)},
       "a\n\n  b\n\n  c\n"},
      {"a first block below the top is a root", {paragraph("a", 2), paragraph("b")}, "a\n\nb\n"},
      {"numbering restarts after another block",
       {item("numbered", "a"), item("numbered", "b"), paragraph("p"), item("numbered", "c")},
       "1. a\n2. b\n\np\n\n1. c\n"},
      {"nested numbering restarts under each parent",
       {item("bulleted", "X"), item("numbered", "x1", 1), item("numbered", "x2", 1), item("bulleted", "Y"),
        item("numbered", "y1", 1)},
       "- X\n  1. x1\n  2. x2\n- Y\n  1. y1\n"},
      {"bullets and to-dos share a list", {item("bulleted", "a"), item("todo", "b")}, "- a\n- [ ] b\n"},
      {"a numbered list beside bullets is set off", {item("bulleted", "a"), item("numbered", "b")}, "- a\n\n1. b\n"},
      {"the child of item ten is indented past its number",
       ten,
       "1. n1\n2. n2\n3. n3\n4. n4\n5. n5\n6. n6\n7. n7\n8. n8\n9. n9\n10. n10\n    under ten\n"},
      {"a bullet's child follows without a blank line", {item("bulleted", "a"), paragraph("c", 1)}, "- a\n  c\n"},
      {"a paragraph's child follows a blank line", {paragraph("p"), paragraph("c", 1)}, "p\n\n  c\n"},
      {"deep nesting stops at eight levels",
       {item("bulleted", "0"), item("bulleted", "1", 1), item("bulleted", "2", 2), item("bulleted", "3", 3),
        item("bulleted", "4", 4), item("bulleted", "5", 5), item("bulleted", "6", 6), item("bulleted", "7", 7),
        item("bulleted", "8", 8), item("bulleted", "9", 9)},
       "- 0\n  - 1\n    - 2\n      - 3\n        - 4\n          - 5\n            - 6\n              - 7\n"
       "                - 8\n                - 9\n"},
      {"trailing empty blocks leave one newline", {paragraph("a"), paragraph(""), paragraph("   ")}, "a\n"},
      {"headings", {item("heading1", "A"), item("heading2", "B"), item("heading3", "C\nD")},
       "# A\n\n## B\n\n### C  \n    D\n"},
      {"to-dos", {block("todo", plain("done"), 0, {{"checked", true}}), block("todo", plain("open"), 0, {{"checked", "true"}})},
       "- [x] done\n- [ ] open\n"},
      {"two-line paragraph and quote", {paragraph("x\ny"), item("quote", "q\nr")}, "x  \ny\n\n> q  \n> r\n"},
      {"divider", {paragraph("a"), block("divider"), paragraph("b")}, "a\n\n---\n\nb\n"},
  };
}

// Stored properties may have the wrong type or point at nothing. A language of 3 is left out, a
// page of 7 writes no link, and a missing attachment writes no text but still leaves its blank
// line.
std::vector<PageCase> blockTypeCases() {
  // A code fence must be longer than the longest run of backticks inside it: text holding three
  // gets a fence of four, as otherwise the inner line would close the block. A toggle's children
  // stay at the toggle's own indent, and the closing tag follows the last of them.
  return {
      {"toggle writes its children at its own indent",
       {item("toggle", "T <1> & more"), paragraph("inside", 1), item("bulleted", "li", 1)},
       "<details>\n<summary>T &lt;1&gt; &amp; more</summary>\n\ninside\n\n- li\n\n</details>\n"},
      {"toggle without children", {item("toggle", "T")}, "<details>\n<summary>T</summary>\n\n</details>\n"},
      {"nested toggle under a bullet",
       {item("bulleted", "a"), item("toggle", "T", 1), paragraph("c", 2)},
       "- a\n  <details>\n  <summary>T</summary>\n\n  c\n\n  </details>\n"},
      {"callout with an emoji", {block("callout", plain("Hi\nthere"), 0, {{"icon", "emoji:💡"}})},
       "> [!NOTE] 💡\n> Hi  \n> there\n"},
      {"callout with another icon keeps the blank", {block("callout", plain("x"), 0, {{"icon", "lucide:star"}}), paragraph("y")},
       "> [!NOTE] \n> x\n\ny\n"},
      {"callout without text or icon", {block("callout", {}, 0, {{"icon", ""}})}, "> [!NOTE]\n"},
      {"code with language", {block("code", plain("let a = `x`;\n  *b*"), 0, {{"language", " js "}})},
       "```js\nlet a = `x`;\n  *b*\n```\n"},
      {"code holding a fence", {block("code", plain("```\ninner\n```"), 0, {{"language", 3}})},
       "````\n```\ninner\n```\n````\n"},
      {"empty code block", {item("bulleted", "a"), block("code", {}, 1)}, "- a\n  ```\n  \n  ```\n"},
      {"image with its file and a caption",
       {block("image", {}, 0, {{"att", "att-pic"}, {"alt", "a_b"}, {"caption", json::array({{{"t", "The "}}, {{"t", "pic"}, {"m", {"bold"}}}})}})},
       "![a\\_b](attachments/My%20pic.png)\n\nThe **pic**\n"},
      {"image whose file is missing", {block("image", {}, 0, {{"att", "gone"}, {"caption", json::array()}})}, "![]()\n"},
      {"file", {block("file", {}, 0, {{"att", "att-doc"}})}, "[report\\_v2.pdf](../attachments/report_v2.pdf)\n"},
      {"a missing file leaves the blank line before it",
       {paragraph("a"), block("file", {}, 0, {{"att", "gone"}}), paragraph("b")},
       "a\n\n\nb\n"},
      {"page link", {block("pageLink", {}, 0, {{"page", "p1"}}), block("pageLink", {}, 0, {{"page", 7}})}, "[[p1]]\n"},
      {"unknown block types keep their text", {item("kanban", "kept"), block("kanban")}, "kept\n"},
  };
}

// EXPECT instead of ASSERT lets the remaining cases run after one fails, so a single run names
// every page that differs.
void expectRendered(const std::vector<PageCase>& cases) {
  const MarkdownRenderContext context = fixtureContext();
  for (const PageCase& c : cases) EXPECT_EQ(BlockMarkdown::render(c.blocks, context), c.markdown) << c.name;
}

TEST(BlockMarkdown, StructureOfPages) { expectRendered(structureCases()); }

TEST(BlockMarkdown, EveryBlockType) { expectRendered(blockTypeCases()); }

// List, heading and quote signs are escaped only where a line starts, counting lines after a break
// and after leading blanks. "12a." stays because the digits must touch the dot or bracket, while
// "_", "*" and "==" are escaped in mid-line too.
TEST(BlockMarkdown, LineStartsThatWouldBecomeSyntaxAreEscaped) {
  // A line of nothing but "=" would turn the line above it into a heading, so "Title\n=" needs the
  // backslash. In "a\n=b" other text follows the sign, and it stays as it is.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1. not a list", "1\\. not a list"},
      {"12) nor this", "12\\) nor this"},
      {"12a. stays", "12a. stays"},
      {"# not a heading", "\\# not a heading"},
      {"- not a bullet", "\\- not a bullet"},
      {"+ nor this", "\\+ nor this"},
      {"> not a quote", "\\> not a quote"},
      {"  - indented", "  \\- indented"},
      {"a\n- b\n3. c", "a  \n\\- b  \n3\\. c"},
      {"mid - line # 1. fine", "mid - line # 1. fine"},
      {"a_b*c==d", "a\\_b\\*c=\\=d"},
      {"Title\n=", "Title  \n\\="},
      {"Title\n =", "Title  \n \\="},
      {"a\n=b", "a  \n=b"},
  };
  // The table leaves out the newline that ends every page with text, so it is added here.
  for (const auto& [text, markdown] : cases) {
    EXPECT_EQ(BlockMarkdown::render({paragraph(text)}, fixtureContext()), markdown + "\n") << text;
  }
}

// Markdown does not read "** bold **" as bold, so blanks at the edges move outside the marks, and
// a run of blanks alone gets none. Code is the exception: its blanks belong to it and stay between
// the backticks.
TEST(BlockMarkdown, RunsGetTheirMarksInsideTheirEdgeBlanks) {
  const std::string link = "https://example.com/a(b)";
  // Marks nest in a fixed order, from the outside in: link, bold and italic, underline, strike,
  // highlight. Brackets in the address are percent-encoded, since a bare ")" could end the link
  // early.
  const std::vector<std::pair<TextRun, std::string>> cases = {
      {TextRun(" bold ", {TextMark::bold}), " **bold** "},
      {TextRun("   ", {TextMark::bold, TextMark::italic}), "   "},
      {TextRun("it", {TextMark::italic}), "*it*"},
      {TextRun("s", {TextMark::strike}), "~~s~~"},
      {TextRun("u", {TextMark::underline}), "<u>u</u>"},
      {TextRun("h", {}, "yellow"), "==h=="},
      {TextRun("x", {TextMark::bold, TextMark::italic, TextMark::underline, TextMark::strike}, "red", link),
       "[***<u>~~==x==~~</u>***](https://example.com/a%28b%29)"},
      {TextRun("a b", {}, {}, "https://example.com/a b"), "[a b](https://example.com/a%20b)"},
      {TextRun("a*b", {TextMark::code}), "`a*b`"},
      {TextRun("a`b", {TextMark::code}), "``a`b``"},
      {TextRun("`a", {TextMark::code}), "`` `a ``"},
      {TextRun(" c ", {TextMark::code, TextMark::bold}), "**` c `**"},
  };
  // Code picks its backticks by its text: "a`b" needs two on each side, and "`a" also needs a
  // blank so that its own backtick does not merge with them.
  for (const auto& [run, markdown] : cases) EXPECT_EQ(BlockMarkdown::textRun(run), markdown) << run.text();
}

TEST(BlockMarkdown, MentionsGoThroughTheLinkTextAndUnknownRunsAreDropped) {
  // The unknown run sits between a mention and " and ". Dropping it must leave exactly one blank
  // there, as the expected line shows.
  const BlockText text({TextRun("see "), MentionRun{"p9"}, UnknownRun{json{{"x", 1}}}, TextRun(" and "),
                        MentionRun{"p2"}});
  EXPECT_EQ(BlockMarkdown::render({block("bulleted", text)}, fixtureContext()), "- see [[p9]] and [[p2]]\n");
}

TEST(BlockTree, NumbersAndNestsAsThePageReads) {
  // The last block asks for depth 5 right after a block at depth 0, so it can only become that
  // block's child at depth 1.
  const std::vector<Block> blocks = {item("numbered", "a"), item("numbered", "b", 1), item("numbered", "c", 1),
                                     item("numbered", "d"), paragraph("e", 5)};
  EXPECT_EQ(BlockTree::normalizedDepths(blocks), (std::vector<int>{0, 1, 1, 0, 1}));
  // The nodes point into the given blocks instead of copying them, so the vector has to outlive
  // the tree.
  const std::vector<BlockNode> roots = BlockTree::build(blocks);
  // The sizes are asserted because the lines after them index into the vectors and would read past
  // the end.
  ASSERT_EQ(roots.size(), 2U);
  EXPECT_EQ(roots[0].listNumber, 1);
  ASSERT_EQ(roots[0].children.size(), 2U);
  EXPECT_EQ(roots[0].children[1].listNumber, 2);
  // Item "d" is number 2 although "b" and "c" stand between it and "a": a nested list does not
  // interrupt the numbering of the level above.
  EXPECT_EQ(roots[1].listNumber, 2);
  ASSERT_EQ(roots[1].children.size(), 1U);
  // A block that is not a numbered item has no number at all, not zero.
  EXPECT_EQ(roots[1].children[0].listNumber, std::nullopt);
  // Comparing addresses, not contents, proves that the node refers to the caller's own block.
  EXPECT_EQ(roots[1].children[0].block, &blocks[4]);
}

}  // namespace
}  // namespace vellumo
