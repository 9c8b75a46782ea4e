/*
 * Checks the naming and equality rules of a block and of the small types it is built from: block
 * types, text marks, annotation colours and the sorted JSON form of a map. Names are matched
 * exactly; an unknown block type falls back to unsupported, while an unknown mark or colour gives
 * no value. A block keeps its type as text and derives the BlockType from it, so an unfamiliar
 * name is not lost.
 */
#include "model/blocks/block.h"

#include <gtest/gtest.h>

#include "model/blocks/annotation_color.h"
#include "model/blocks/block_type.h"
#include "model/blocks/stable_json.h"
#include "model/blocks/text_mark.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;

TEST(BlockTypeTest, StoredNamesParseExactly) {
  const std::vector<std::string> names = {"paragraph", "heading1", "heading2", "heading3", "bulleted", "numbered",
                                          "todo",      "toggle",   "quote",    "callout",  "code",     "divider",
                                          "image",     "file",     "pageLink", "unsupported"};
  // A type added to the enumeration but not to this list stops the test here, before the loop
  // relies on the positions.
  ASSERT_EQ(names.size(), static_cast<std::size_t>(BlockType::kCount));
  // The position in the list is the expected enumeration value, so reordering either one fails.
  // Positions 0 to 10, paragraph to code, are the text types; divider at 11 is the first that is
  // not.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto type = BlockType::parse(names[i]);
    EXPECT_EQ(static_cast<std::size_t>(type.value()), i) << names[i];
    EXPECT_EQ(type.name(), names[i]);
    EXPECT_EQ(type.isTextType(), i <= 10) << names[i];
  }
  for (const char* unknown : {"Paragraph", "page_link", "header1", "", "equation"}) {
    EXPECT_EQ(BlockType::parse(unknown), BlockType::unsupported) << unknown;
  }
  EXPECT_EQ(BlockType(BlockType::pageLink).toString(), "BlockType.pageLink");
}

TEST(BlockTypeTest, DefaultPropsOfTheTypesThatHaveThem) {
  const std::vector<std::pair<BlockType, std::string>> cases = {
      {BlockType::todo, R"({"checked":false})"},
      {BlockType::toggle, R"({"collapsed":false})"},
      {BlockType::callout, "{\"icon\":\"emoji:\xF0\x9F\x92\xA1\",\"color\":\"yellow\"}"},
      {BlockType::code, R"({"language":"","wrap":false})"},
      {BlockType::paragraph, "{}"},
      {BlockType::image, "{}"},
      {BlockType::unsupported, "{}"},
  };
  // The dumped text is compared, so the order of the keys counts too: a callout writes its icon
  // before its color.
  for (const auto& [type, json] : cases) EXPECT_EQ(type.defaultProps().dump(), json) << type.toString();
}

TEST(BlockTest, LinkedPageUidComesOnlyFromATextPagePropOfAPageLink) {
  struct Case {
    std::string type;
    ordered_json props;
    std::optional<std::string> expected;
  };
  // A page that is the number 12 gives no uid instead of an error, and "pagelink" is not
  // "pageLink", so its page is ignored.
  const std::vector<Case> cases = {
      {"pageLink", {{"page", "abc"}}, "abc"},
      {"pageLink", ordered_json::object(), std::nullopt},
      {"pageLink", {{"page", 12}}, std::nullopt},
      {"paragraph", {{"page", "abc"}}, std::nullopt},
      {"pagelink", {{"page", "abc"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    Block block;
    block.type = c.type;
    block.props = c.props;
    EXPECT_EQ(block.linkedPageUid(), c.expected) << c.type << " " << c.props.dump();
  }
}

TEST(BlockTest, UnknownTypeNamesAreKeptAsRead) {
  Block block;
  block.type = "equation";
  // blockType() only interprets the name; the text in type stays "equation".
  EXPECT_EQ(block.blockType(), BlockType::unsupported);
  EXPECT_EQ(block.type, "equation");
}

TEST(BlockTest, EqualityCoversEveryField) {
  Block a;
  a.uid = "u";
  a.text = BlockText({TextRun("x")});
  a.props = {{"checked", true}};
  Block b = a;
  EXPECT_EQ(a, b);
  // One millisecond is enough to make two blocks differ. Resetting b to a afterwards leaves the
  // bold mark as the only difference in the last check.
  b.updatedAt += std::chrono::milliseconds(1);
  EXPECT_NE(a, b);
  b = a;
  b.text = BlockText({TextRun("x", {TextMark::bold})});
  EXPECT_NE(a, b);
}

TEST(StableJsonTest, SortsTopLevelKeysOnly) {
  // "C" comes first because capitals have lower code units than small letters, and "a" precedes
  // "aa" as its prefix. Inside the value of "a", z stays before y and the list keeps its order.
  const auto map = ordered_json::parse(R"({"b":1,"a":{"z":1,"y":[2,1]},"C":null,"aa":"x"})");
  EXPECT_EQ(stableJsonOfMap(map), R"({"C":null,"a":{"z":1,"y":[2,1]},"aa":"x","b":1})");
  EXPECT_EQ(stableJsonOfMap(ordered_json::object()), "{}");
  // UTF-16 order: a character beyond the Basic Multilingual Plane (a
  // surrogate pair from 0xD800) sorts before U+FF5E, unlike in UTF-8 bytes.
  const ordered_json wide = {{"\xEF\xBD\x9E", 1}, {"\xF0\x9F\x98\x80", 2}};
  EXPECT_EQ(stableJsonOfMap(wide), "{\"\xF0\x9F\x98\x80\":2,\"\xEF\xBD\x9E\":1}");
}

TEST(MarkAndColorNamesTest, ParseExactNamesOnly) {
  EXPECT_EQ(TextMark::fromName("strike"), TextMark(TextMark::strike));
  EXPECT_EQ(TextMark::fromName("strikethrough"), std::nullopt);
  EXPECT_EQ(TextMark(TextMark::code).toString(), "TextMark.code");
  EXPECT_EQ(AnnotationColor::parse("lilac"), AnnotationColor(AnnotationColor::lilac));
  EXPECT_EQ(AnnotationColor::parse("Lilac"), std::nullopt);
  EXPECT_EQ(AnnotationColor(AnnotationColor::gray).toString(), "AnnotationColor.gray");
}

}  // namespace
}  // namespace vellumo
