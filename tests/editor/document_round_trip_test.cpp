// Stored blocks through the page document and back: every block type,
// nested depths, marks, highlights, links, mentions, unknown types, runs and
// marks, newlines inside a block, astral characters and empty blocks read
// back as the same stored JSON, byte for byte.
#include <gtest/gtest.h>

#include <QTextBlock>

#include "editor/document/attributed_text.h"
#include "editor/document/block_node_factory.h"
#include "editor/document/document_nodes.h"
#include "editor/document/editor_document.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;

// One row of the table: blockOf parses it into a Block, and its index in the table serves both as
// its position in the loaded document and as the source of its uid.
struct StoredBlock {
  const char* type;
  int depth;
  // JSON object text whose key order matters, since ordered_json keeps it and the test compares
  // dumps.
  const char* props;
  // JSON array of runs; "[]" stands for a block with no text.
  const char* text;
};

// Stored as the editor itself writes them (props a type does not keep are
// absent), so reading back must reproduce every byte.
const std::vector<StoredBlock> kStoredBlocks = {
    {"paragraph", 0, "{}", R"([{"t":"plain"}])"},
    {"paragraph", 0, "{}", "[]"},
    {"heading1", 0, "{}", R"([{"t":"Title","m":["bold"]}])"},
    {"heading2", 1, "{}", R"([{"t":"Sub"}])"},
    {"heading3", 2, "{}", R"([{"t":"Subsub"}])"},
    {"bulleted", 1, "{}", R"([{"t":"item "},{"t":"bold","m":["bold","italic"]}])"},
    {"numbered", 2, "{}", R"([{"t":"first"}])"},
    {"todo", 3, R"({"checked":true})", R"([{"t":"done"}])"},
    {"todo", 0, R"({"checked":false})", "[]"},
    {"toggle", 0, R"({"collapsed":true})", R"([{"t":"open me"}])"},
    {"quote", 1, "{}", R"([{"t":"said","m":["italic"]}])"},
    {"callout", 0, R"({"icon":"emoji:💡","color":"yellow"})", R"([{"t":"note"}])"},
    {"callout", 0, R"({"color":"#12AB34","icon":"fw:star"})", "[]"},
    {"code", 0, R"({"language":"c++","wrap":true})", R"([{"t":"int main() {\n  return 0;\n}"}])"},
    {"divider", 0, "{}", "[]"},
    {"image", 1, R"({"att":"0123456789abcdef0123456789abcdef","width":0.5})", "[]"},
    {"file", 0, R"({"att":"abcdef0123456789abcdef0123456789"})", "[]"},
    {"pageLink", 0, R"({"page":"fedcba9876543210fedcba9876543210"})", "[]"},
    {"equation", 2, R"({"tex":"e=mc^2","n":3.0,"nested":{"b":1,"a":[true,null]}})",
     R"([{"t":"x"},{"kind":"math","v":{"z":1,"a":2}}])"},
    {"unsupported", 0, "{}", "[]"},
    {"paragraph", 4, "{}",
     R"([{"t":"all","m":["bold","italic","underline","strike","code","hl:pink","alpha","zeta"],"l":"https://a.example/x?y=1"},)"
     R"({"p":"0123456789abcdef0123456789abcdef"},{"t":" mid "},{"p":"0123456789abcdef0123456789abcdef"},)"
     R"({"t":"link","l":"mailto:someone@example.com"},{"t":"hl","m":["hl:sepia"]},{"t":"vl","l":"VELLUMO://page/1"}])"},
    {"paragraph", 0, "{}", R"([{"zz":[1,2],"a":"unknown run first"},{"t":"between"},{"q":{}},{"q":{}}])"},
    {"paragraph", 0, "{}", R"([{"t":"line one\nline two\n\nend\n"}])"},
    {"paragraph", 0, "{}", "[{\"t\":\"cr\\r here \\u2028 ls \\u2029 ps \\ufdd0\\ufdd1 fm \\ufffc obj\"}]"},
    {"paragraph", 0, "{}", R"([{"t":"emoji 😀👍🏽 and 𝄞 astral"},{"t":"𝕏","m":["bold"]}])"},
    {"heading2", 0, "{}", R"([{"t":"😀","m":["code"]},{"p":"0123456789abcdef0123456789abcdef"}])"},
};

// Builds the same Block for the same row and index every time, so the test can call it again after
// loading to get the expected uid instead of keeping the first one.
Block blockOf(const StoredBlock& stored, int index) {
  Block block;
  // Adding 100 keeps the suffix at three digits for indexes 0 to 899, so uids stay equally long
  // and distinct: index 5 ends in "105".
  block.uid = "00000000000000000000000000000" + std::to_string(100 + index);
  block.type = stored.type;
  block.depth = stored.depth;
  block.props = ordered_json::parse(stored.props);
  block.text = BlockText::fromJson(ordered_json::parse(stored.text));
  return block;
}

std::string textJsonOf(const StoredBlock& stored) { return BlockText::fromJson(ordered_json::parse(stored.text)).toJsonText(); }

// All rows go into one document rather than one each, so a block that splits, merges or leaks
// formatting into its neighbour shows up as well.
TEST(DocumentRoundTripTest, EveryStoredBlockReadsBackByteForByte) {
  EditorDocument document;
  std::vector<EditorNode> nodes;
  for (std::size_t i = 0; i < kStoredBlocks.size(); ++i) {
    const Block block = blockOf(kStoredBlocks[i], int(i));
    nodes.push_back(BlockNodeFactory::nodeFor(QString::fromStdString(block.uid), BlockContent::fromDraft(block)));
  }
  document.load(nodes);
  // Later checks find blocks by index, so a wrong count has to stop the test here. The code row
  // holds two newlines, for instance, and would shift every row after it if they started new
  // blocks.
  ASSERT_EQ(document.nodeCount(), int(kStoredBlocks.size()));
  for (std::size_t i = 0; i < kStoredBlocks.size(); ++i) {
    const auto& stored = kStoredBlocks[i];
    SCOPED_TRACE(stored.type + std::string(" ") + stored.text);
    const QTextBlock block = document.blockAt(int(i));
    const BlockContent content = BlockContent::fromNode(document.nodeAt(block));
    // Ids are compared with dashes stripped, because blockOf builds uids without them.
    EXPECT_EQ(stripDashes(DocumentNodes::idOf(block)), blockOf(stored, int(i)).uid);
    EXPECT_EQ(content.type, stored.type);
    EXPECT_EQ(content.depth, stored.depth);
    // Comparing dumps is stricter than comparing JSON values: 3.0 equals 3 as a value, but the
    // equation row must come back as "3.0", with "b" still ahead of "a".
    EXPECT_EQ(content.props.dump(), ordered_json::parse(stored.props).dump());
    EXPECT_EQ(content.text.toJsonText(), textJsonOf(stored));
  }
}

TEST(DocumentRoundTripTest, NewlinesAreLineSeparatorsAndPlaceholdersAreObjects) {
  EditorDocument document;
  // Three runs that cover the cases: text with a newline, a page mention, and a run of unknown
  // shape.
  BlockContent content{"code", 0, BlockText::fromJson(ordered_json::parse(
                                      R"([{"t":"a\nb"},{"p":"0123456789abcdef0123456789abcdef"},{"k":1}])")),
                       ordered_json::object()};
  document.load({BlockNodeFactory::nodeFor("n1", content)});
  const QTextBlock block = document.blockAt(0);
  EXPECT_EQ(document.nodeCount(), 1);
  // Five positions in one block: "a", the line separator, "b", and one object character each for
  // the mention and the unknown run. A real paragraph break would have made a second block.
  EXPECT_EQ(block.text(), QString("a") + QChar(0x2028) + "b" + QChar(0xFFFC) + QChar(0xFFFC));
  // Offsets: the unknown run takes a document position but no BlockText unit.
  EXPECT_EQ(AttributedText::toBlockTextOffset(block, 5), 4);
  // Positions 4 and 5 lie on either side of the unknown run, so both map to offset 4: "a",
  // newline, "b" and the mention make four units.
  EXPECT_EQ(AttributedText::toBlockTextOffset(block, 4), 4);
  // Going back, offset 4 has two candidate positions, and the one before the unknown run is
  // chosen.
  EXPECT_EQ(AttributedText::toDocumentOffset(block, 4), 4);
  // With no unknown run ahead of it, an offset is the same number on both sides.
  EXPECT_EQ(AttributedText::toDocumentOffset(block, 2), 2);
}

TEST(DocumentRoundTripTest, ObjectsOfKindsThisVersionDoesNotKnowAreNotReadAsText) {
  EditorDocument document;
  // In a raw string the escape reaches the JSON parser untouched, which turns it into a real
  // U+FFFC inside ordinary text.
  const BlockText stored = BlockText::fromJson(ordered_json::parse(R"([{"t":"ab \ufffc kept"}])"));
  document.load({BlockNodeFactory::nodeFor("n1", BlockContent{"paragraph", 0, stored, ordered_json::object()})});
  QTextCursor cursor(document.blockAt(0));
  // One past the start is between "a" and "b", so the inserted objects cut the stored run in two.
  // Reading must skip them and also join the halves into a single run again.
  cursor.setPosition(document.blockAt(0).position() + 1);
  // A picture left by a rich-text paste, and an object of no kind the
  // editor makes; the typed U+FFFC of the stored text is text and stays.
  QTextImageFormat picture;
  picture.setName(QStringLiteral("file:///tmp/picture.png"));
  cursor.insertImage(picture);
  QTextCharFormat foreign;
  // Qt leaves object types from UserObject upwards to applications, so this is a valid custom
  // object.
  foreign.setObjectType(QTextFormat::UserObject + 40);
  cursor.insertText(QString(QChar::ObjectReplacementCharacter), foreign);
  // One typed character plus two inserted objects. Without this check the comparison below would
  // also pass if the insertions had done nothing.
  ASSERT_EQ(document.blockAt(0).text().count(QChar::ObjectReplacementCharacter), 3);
  EXPECT_EQ(AttributedText::read(document.blockAt(0)).toJsonText(), stored.toJsonText());
}

TEST(DocumentRoundTripTest, AttributionIdsNameMarksHighlightUnknownMarksAndLinks) {
  // Marks and unknown marks are given out of order, so the expected list also pins the order: bold
  // before strikethrough, alpha before zeta, the link last. The colour and the address are not
  // part of the ids.
  const TextRun run("x", {TextMark::strike, TextMark::bold}, "sepia", "https://example.com", {"zeta", "alpha"});
  EXPECT_EQ(AttributedText::attributionIds(AttributedText::formatOf(run)),
            (std::vector<std::string>{"bold", "strikethrough", "vellumo.hl", "vellumo.unknown.alpha",
                                      "vellumo.unknown.zeta", "link"}));
  struct Case {
    const char* id;
    // Empty when the id names no text mark.
    std::optional<TextMark> mark;
  };
  // Attribution ids differ from the stored mark names: "italics" is recognised while the stored
  // spelling "italic" is not. The highlight id is no text mark either.
  for (const auto& c : std::vector<Case>{{"bold", TextMark::bold},
                                         {"italics", TextMark::italic},
                                         {"underline", TextMark::underline},
                                         {"strikethrough", TextMark::strike},
                                         {"code", TextMark::code},
                                         {"italic", std::nullopt},
                                         {"vellumo.hl", std::nullopt}}) {
    EXPECT_EQ(AttributedText::markFromAttribution(c.id), c.mark) << c.id;
  }
}

TEST(DocumentRoundTripTest, NodesKeepOnlyTheirTypesPropsOnTheWayBack) {
  struct Case {
    const char* type;
    const char* props;
    const char* expectedType;
    const char* expectedProps;
  };
  const std::vector<Case> cases = {
      {"heading1", R"({"x":1})", "heading1", "{}"},
      {"paragraph", R"({"collapsed":true})", "paragraph", "{}"},
      {"quote", R"({"icon":"emoji:💡"})", "quote", "{}"},
      {"callout", R"({"icon":"emoji:🔥","x":2,"color":"pink"})", "callout", R"({"icon":"emoji:🔥","color":"pink"})"},
      {"toggle", R"({"collapsed":true,"icon":"a"})", "toggle", R"({"collapsed":true})"},
      {"code", R"({"wrap":true,"theme":"dark","language":"go"})", "code", R"({"wrap":true,"language":"go"})"},
      {"bulleted", R"({"x":1})", "bulleted", "{}"},
      {"numbered", R"({"checked":true})", "numbered", "{}"},
      {"todo", R"({"checked":true,"x":1})", "todo", R"({"checked":true})"},
      {"todo", R"({"checked":"true"})", "todo", R"({"checked":false})"},
      {"todo", "{}", "todo", R"({"checked":false})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + c.props);
    EditorDocument document;
    document.load({BlockNodeFactory::nodeFor(
        "n", BlockContent{c.type, 0, BlockText::fromJson(ordered_json::parse(R"([{"t":"t"}])")), ordered_json::parse(c.props)})});
    const auto content = BlockContent::fromNode(document.nodeAt(document.blockAt(0)));
    EXPECT_EQ(content.type, c.expectedType);
    EXPECT_EQ(content.props.dump(), c.expectedProps);
  }
}

TEST(DocumentRoundTripTest, ParagraphAttributionsAndOtherNodesMapAsStored) {
  struct Case {
    // Built by hand instead of through BlockNodeFactory, to reach attributions such as "header5"
    // that no stored row uses.
    EditorNode node;
    const char* expectedType;
    int expectedDepth;
  };
  // An empty attribution stands for a node with no block type, which must read as a paragraph just
  // as the unrecognised "aside" does.
  auto paragraph = [](std::optional<std::string> attribution) {
    EditorNode node;
    node.id = "p";
    node.indent = 2;
    node.blockType = std::move(attribution);
    node.text = BlockText::fromJson(ordered_json::parse(R"([{"t":"t"}])"));
    return node;
  };
  EditorNode rule;
  rule.kind = NodeKind::horizontalRule;
  // A nonzero indent shows that a rule drops it: 3 goes in, depth 0 comes out, whereas the
  // paragraphs keep their 2.
  rule.indent = 3;
  const std::vector<Case> cases = {
      {paragraph("header5"), "heading3", 2},
      {paragraph("header4"), "heading3", 2},
      {paragraph(std::nullopt), "paragraph", 2},
      {paragraph("aside"), "paragraph", 2},
      {rule, "divider", 0},
  };
  for (const auto& c : cases) {
    // The nodes are read directly, without a document in between, so only the mapping is tested.
    const auto content = BlockContent::fromNode(c.node);
    EXPECT_EQ(content.type, c.expectedType);
    EXPECT_EQ(content.depth, c.expectedDepth);
  }
}

TEST(DocumentRoundTripTest, AnEmptyLoadGivesOneEmptyParagraphUnderAFreshId) {
  EditorDocument document;
  document.load({});
  // Must hold before block 0 is read below.
  ASSERT_EQ(document.nodeCount(), 1);
  const auto content = BlockContent::fromNode(document.nodeAt(document.blockAt(0)));
  EXPECT_EQ(content.type, "paragraph");
  EXPECT_TRUE(content.text.isEmpty());
  // No node supplied an id, so the value can't be predicted; only its length without dashes is
  // checked, which is that of a 32-character uid.
  EXPECT_EQ(stripDashes(DocumentNodes::idOf(document.blockAt(0))).size(), 32u);
}

}  // namespace
}  // namespace vellumo
