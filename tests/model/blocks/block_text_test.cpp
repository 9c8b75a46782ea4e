/*
 * Checks how the rich text of a block is read from stored JSON, cut, joined, queried and written
 * back. A text is a list of runs: styled text, mentions of a page, and unknown objects that are
 * kept as they were read. Reading normalises the runs, and the cutting and joining tests compare
 * whole BlockText values, so a wrong run boundary shows as well as a wrong character. Offsets
 * count UTF-16 units, with one for a mention and none for an unknown run.
 */
#include "model/blocks/block_text.h"

#include <gtest/gtest.h>

#include "model/blocks/inline_content.h"
#include "model/blocks/rich_text.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;

// Both at() and std::get throw, so a missing run or one of another kind fails the test instead of
// reading something invalid.
const TextRun& textRunAt(const BlockText& text, std::size_t index) { return std::get<TextRun>(text.runs().at(index)); }

TEST(BlockTextTest, StoredTextRoundTripsByteForByte) {
  // Every run kind, full styling and an unknown run with its own key order
  // and number forms: reading and writing back changes nothing.
  const std::string stored =
      R"([{"t":"Hello ","m":["bold","code","hl:yellow","zeta"],"l":"https://example.com/a?b=1"},)"
      R"({"p":"0123456789abcdef0123456789abcdef"},{"t":" world"},)"
      R"({"z":1,"kind":"equation","data":{"b":3.0,"a":[1,2.5,null]}},{"t":"é😀","m":["hl:sepia"]}])";
  const auto text = BlockText::decodeStored(stored);
  ASSERT_EQ(text.runs().size(), 5u);
  // Byte equality holds only because the sample already has its marks in writing order: the known
  // marks, then the highlight, then the others sorted.
  EXPECT_EQ(text.toJsonText(), stored);
  EXPECT_EQ(BlockText::decodeStored(text.toJsonText()), text);
}

TEST(BlockTextTest, MarksAreReadIntoTheirFixedOrder) {
  // Known marks lose their repeats and take the fixed order, bold before code. Of the two
  // highlights the last one, blue, wins. "italics" is not a known mark and "hl:" names no colour,
  // so both join the extra marks, which are sorted and hold beta once. The number 7 is dropped.
  const auto text = BlockText::fromJson(ordered_json::parse(
      R"([{"t":"a","m":["code","bold","bold","italics","hl:","hl:pink","hl:blue","beta","alpha","beta",7]}])"));
  const auto& run = textRunAt(text, 0);
  EXPECT_EQ(run.marks(), (std::vector<TextMark>{TextMark::bold, TextMark::code}));
  EXPECT_EQ(run.highlight(), "blue");
  EXPECT_EQ(run.extraMarks(), (std::vector<std::string>{"alpha", "beta", "hl:", "italics"}));
  EXPECT_EQ(text.toJsonText(), R"([{"t":"a","m":["bold","code","hl:blue","alpha","beta","hl:","italics"]}])");
}

TEST(BlockTextTest, ReadingSkipsKeepsOrMergesByShape) {
  struct Case {
    const char* stored;
    const char* written;
  };
  const std::vector<Case> cases = {
      // neighbours of equal styling merge; an empty text run disappears
      {R"([{"t":"ab","m":["bold"]},{"t":""},{"t":"cd","m":["bold"]},{"t":"e"}])",
       R"([{"t":"abcd","m":["bold"]},{"t":"e"}])"},
      // elements that are not objects are skipped
      {R"([1,"text",null,[],true])", R"([])"},
      // "t" that is not a text but "p" that is: a mention
      {R"([{"t":5,"p":"page"}])", R"([{"p":"page"}])"},
      // neither: an unknown run, written back unchanged; it ends merging
      {R"([{"t":"a"},{"t":null,"x":{"y":[1]}},{"t":"b"}])", R"([{"t":"a"},{"t":null,"x":{"y":[1]}},{"t":"b"}])"},
      // other keys of a text run are dropped; an "m" that is not a list gives no marks
      {R"([{"l":5,"t":"a","m":"bold","extra":1}])", R"([{"t":"a"}])"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BlockText::decodeStored(c.stored).toJsonText(), c.written) << c.stored;
  }
}

TEST(BlockTextTest, OnlyLinksWithAKnownSchemeSurvive) {
  const std::vector<std::pair<std::string, bool>> links = {
      {"https://example.com", true},      {"http://example.com/x y", true}, {"HTTPS://Example.COM/Path", true},
      {"mailto:someone@example.com", true}, {"vellumo://page/0123", true},  {"ftp://example.com", false},
      {"example.com", false},             {"javascript:alert(1)", false},  {"", false},
      {"://missing", false},              {"1http://x", false},
  };
  for (const auto& [link, kept] : links) {
    // The check happens when the run is built: a refused link leaves a run without a link. The
    // scheme is compared without regard to case, so "HTTPS:" passes, but "1http:" is not a known
    // scheme.
    const TextRun run("a", {}, std::nullopt, link);
    EXPECT_EQ(run.link().has_value(), kept) << link;
    if (kept) {
      EXPECT_EQ(*run.link(), link) << "the link text stays as written";
    }
  }
}

TEST(BlockTextTest, MalformedStoredTextsDecodeEmpty) {
  // Broken JSON and valid JSON whose top level is not a list give the same result, an empty text,
  // so a caller of decodeStored cannot tell them from a stored "[]".
  for (const char* stored : {"", "not json", "{\"t\":\"a\"}", "[{\"t\":\"a\"}", "\"text\"", "null", "42"}) {
    EXPECT_EQ(BlockText::decodeStored(stored), BlockText()) << stored;
  }
}

// The offsets used by the tests below: a at 0, b at 1, the emoji at 2 and 3, the mention at 4, the
// unknown run at 5 without width, c at 5 and d at 6.
BlockText mixedText() {
  // "ab😀" (4 units), a mention (1), an unknown run (0), "cd" bold (2).
  return BlockText({TextRun("ab\U0001F600"), MentionRun{"p1"}, UnknownRun{ordered_json{{"x", 1}}},
                    TextRun("cd", {TextMark::bold})});
}

TEST(BlockTextTest, LengthCountsUtf16UnitsAndMentions) {
  EXPECT_EQ(mixedText().length(), 7u);
  // Emptiness goes by length, so a text that holds only an unknown run counts as empty although it
  // still has a run to write back.
  EXPECT_TRUE(BlockText({UnknownRun{ordered_json{{"x", 1}}}}).isEmpty());
  EXPECT_TRUE(BlockText().isEmpty());
}

TEST(BlockTextTest, SplittingPutsAnUnknownRunAtTheCutInTheTail) {
  const BlockText text({TextRun("one"), UnknownRun{ordered_json{{"x", 1}}}, TextRun("two")});
  // The unknown run sits at offset 3, exactly at the cut. Putting it in the tail keeps it in one
  // half only, neither lost nor doubled when the halves are joined again.
  const auto [head, tail] = text.splitAt(3);
  EXPECT_EQ(head, BlockText({TextRun("one")}));
  EXPECT_EQ(tail, BlockText({UnknownRun{ordered_json{{"x", 1}}}, TextRun("two")}));
}

TEST(BlockTextTest, SplittingCutsATextRunKeepingItsStyling) {
  const BlockText text({TextRun("hello", {TextMark::italic}, "pink", "https://x.org")});
  // Both halves carry the mark, the highlight and the link of the run that was cut.
  const auto [head, tail] = text.splitAt(2);
  EXPECT_EQ(head, BlockText({TextRun("he", {TextMark::italic}, "pink", "https://x.org")}));
  EXPECT_EQ(tail, BlockText({TextRun("llo", {TextMark::italic}, "pink", "https://x.org")}));
  // A cut inside a surrogate pair keeps the whole character in the tail.
  const auto [emojiHead, emojiTail] = BlockText({TextRun("a\U0001F600b")}).splitAt(2);
  // The emoji takes units 1 and 2, so a cut at 2 falls between its two halves and moves back to 1.
  EXPECT_EQ(emojiHead, BlockText({TextRun("a")}));
  EXPECT_EQ(emojiTail, BlockText({TextRun("\U0001F600b")}));
}

TEST(BlockTextTest, SliceClampsAndNormalises) {
  const auto text = mixedText();
  // The end is exclusive: units 1 to 4 are b, the emoji and the mention. The unknown run at 5 is
  // left out here and opens the slice that starts at 5, so adjoining slices hold it once.
  EXPECT_EQ(text.slice(1, 5), BlockText({TextRun("b\U0001F600"), MentionRun{"p1"}}));
  EXPECT_EQ(text.slice(5), BlockText({UnknownRun{ordered_json{{"x", 1}}}, TextRun("cd", {TextMark::bold})}));
  EXPECT_EQ(text.slice(6, 100), BlockText({TextRun("d", {TextMark::bold})}));
  EXPECT_EQ(text.slice(100), BlockText());
  // An end before the start gives an empty text, as does a start past the end.
  EXPECT_EQ(text.slice(4, 2), BlockText());
  const BlockText sameStyle({TextRun("ab"), TextRun("cd")});
  EXPECT_EQ(sameStyle.slice(0), BlockText({TextRun("abcd")}));
}

TEST(BlockTextTest, ConcatMergesAcrossTheJoin) {
  // The last run of the first text and the first of the second are both bold and become one run;
  // the mention after them stays separate.
  const auto joined = BlockText::concat(BlockText({TextRun("ab", {TextMark::bold})}),
                                        BlockText({TextRun("cd", {TextMark::bold}), MentionRun{"p"}}));
  EXPECT_EQ(joined, BlockText({TextRun("abcd", {TextMark::bold}), MentionRun{"p"}}));
}

TEST(BlockTextTest, AllHaveMarkNeedsATextRun) {
  // Without a text run the answer is false, not the "true for none" that a plain all-of test would
  // give. Mentions beside text runs are ignored, and further marks on a run do no harm.
  EXPECT_FALSE(BlockText().allHaveMark(TextMark::bold));
  EXPECT_FALSE(BlockText({MentionRun{"p"}}).allHaveMark(TextMark::bold));
  EXPECT_TRUE(BlockText({TextRun("a", {TextMark::bold}), MentionRun{"p"}, TextRun("b", {TextMark::bold, TextMark::code})})
                  .allHaveMark(TextMark::bold));
  EXPECT_FALSE(BlockText({TextRun("a", {TextMark::bold}), TextRun("b")}).allHaveMark(TextMark::bold));
}

TEST(BlockTextTest, PlainTextHasOneSpacePerMentionAndNothingForUnknownRuns) {
  // The single space per mention keeps the plain text as long as length() in UTF-16 units: 4 for
  // "ab" and the emoji, 1 for the mention and 2 for "cd" make 7.
  EXPECT_EQ(InlineContent::toPlainText(mixedText()), "ab\U0001F600 cd");
  EXPECT_EQ(InlineContent::toPlainText(BlockText({MentionRun{"p"}})), " ");
  EXPECT_EQ(InlineContent::toPlainText(BlockText({TextRun("  padded  ")})), "  padded  ");
  EXPECT_EQ(InlineContent::fromText("plain"), BlockText({TextRun("plain")}));
  EXPECT_EQ(InlineContent::fromText(""), BlockText());
}

TEST(BlockTextTest, PageLinkTargetsAreDistinctInFirstOrder) {
  const BlockText text({MentionRun{"b"}, TextRun("x"), MentionRun{"a"}, MentionRun{"b"}, MentionRun{"c"}});
  // The second mention of b adds nothing; the order is that of first appearance, not alphabetical.
  EXPECT_EQ(RichText::pageLinkTargets(text), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_TRUE(RichText::pageLinkTargets(BlockText({TextRun("none")})).empty());
}

TEST(BlockTextTest, BadUtf8IsWrittenWithReplacementInsteadOfFailing) {
  // The literal is split because a b straight after \xff would be read as another hex digit. The
  // byte 0xFF cannot occur in UTF-8 and is written as U+FFFD; the JSON library's default is to
  // throw on it.
  const BlockText text({TextRun(std::string("a\xff") + "b")});
  EXPECT_EQ(text.toJsonText(), "[{\"t\":\"a\xEF\xBF\xBD" "b\"}]");
}

}  // namespace
}  // namespace vellumo
