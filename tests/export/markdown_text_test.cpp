// The text routines of the export: Markdown escaping, fences, HTML, path
// encoding, number and time texts and relative paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "export/export_paths.h"
#include "export/export_spaces.h"
#include "export/markdown_text.h"
#include "export/number_text.h"
#include "export/property_value_text.h"

namespace vellumo {
namespace {

// The input also serves as the failure message of the tests that loop over these cases.
struct TextCase {
  std::string in;
  std::string out;
};

// An "=" is escaped when the one before it was written bare, which makes every second one in a run
// escaped: "====" gives =, \=, =, \=. No two bare ones are then left side by side, and a single
// "=" stays untouched.
TEST(MarkdownText, EscapesEverySpecialAndBreaksEveryDoubleEquals) {
  const std::vector<TextCase> cases = {
      {"plain text", "plain text"},
      {"a_b*c", "a\\_b\\*c"},
      {"\\ ` * _ [ ] ~ < > |", "\\\\ \\` \\* \\_ \\[ \\] \\~ \\< \\> \\|"},
      {"a==b", "a=\\=b"},
      {"===", "=\\=="},
      {"====", "=\\==\\="},
      {"= =", "= ="},
      // The backslash escape of the text itself is not mistaken for the
      // escape of an "=".
      {"\\==", "\\\\=\\="},
      // Only an "&" that would read as an entity is escaped.
      {"&copy; &#169; &#xA9; &x", "\\&copy; \\&#169; \\&#xA9; &x"},
      {"a & b &; &# ;", "a & b &; &# ;"},
      {"# - + > 1.", "# - + \\> 1."},  // line starts are the inline writer's concern
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MarkdownText::escape(c.in), c.out) << c.in;
}

// The fence is one backtick longer than the longest run in the code, and at least three. A longest
// run of two still gives three, a run of three gives four and a run of five gives six, so no line
// of the code can close the block.
TEST(MarkdownText, FenceOutgrowsTheLongestBacktickRun) {
  const std::vector<TextCase> cases = {
      {"", "```"}, {"a`b``c", "```"}, {"```", "````"}, {"x ````` y ``` z", "``````"},
  };
  for (const auto& c : cases) EXPECT_EQ(MarkdownText::codeFence(c.in), c.out) << c.in;
}

TEST(MarkdownText, SmallRoutines) {
  EXPECT_EQ(MarkdownText::calloutEmoji("emoji:💡"), "💡");
  EXPECT_EQ(MarkdownText::calloutEmoji("icon:star"), "");
  EXPECT_EQ(MarkdownText::calloutEmoji("emoji"), "");
  EXPECT_EQ(MarkdownText::html("a & <b>\nc"), "a &amp; &lt;b&gt; c");
  // Unlike the Markdown escape, this one replaces every "&" without asking whether it starts an
  // entity, so a typed "&lt;" shows up as typed and not as "<".
  EXPECT_EQ(MarkdownText::html("&lt;"), "&amp;lt;");
  EXPECT_EQ(MarkdownText::encodePath("attachments/My pic (1).png"), "attachments/My%20pic%20(1).png");
  // Slashes and dots stay, which keeps the relative path working, while "#", "?" and "%" would
  // otherwise change how a link is read. Other characters are encoded byte by byte from UTF-8, so
  // Ü becomes %C3%9C. The next case lists the punctuation left alone, the same set as in
  // JavaScript's encodeURIComponent.
  EXPECT_EQ(MarkdownText::encodePath("../Ünï/a#b?c%d&e+f,g;h=i"), "../%C3%9Cn%C3%AF/a%23b%3Fc%25d%26e%2Bf%2Cg%3Bh%3Di");
  EXPECT_EQ(MarkdownText::encodePath("-_.!~*'()"), "-_.!~*'()");
  EXPECT_EQ(MarkdownText::encodePath("😀"), "%F0%9F%98%80");
}

// The two forms differ only for whole numbers below 1e15 in size, where cell drops the ".0", and
// for negative zero, which cell writes as 0. Both switch to an exponent below 1e-6 and from 1e21
// on, and the cases sit on either side of these limits.
TEST(NumberText, ShortestRoundTripWithPlainAndExponentForms) {
  struct Case {
    double value;
    std::string shortest;
    std::string cell;
  };
  const std::vector<Case> cases = {
      {0.0, "0.0", "0"},
      {-0.0, "-0.0", "0"},
      {3.0, "3.0", "3"},
      {-2.0, "-2.0", "-2"},
      {0.5, "0.5", "0.5"},
      {2.5, "2.5", "2.5"},
      {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
      {123.456, "123.456", "123.456"},
      {1e-6, "0.000001", "0.000001"},
      {1.5e-6, "0.0000015", "0.0000015"},
      {1e-7, "1e-7", "1e-7"},
      {-2.5e-10, "-2.5e-10", "-2.5e-10"},
      {999999999999999.0, "999999999999999.0", "999999999999999"},
      {1e15, "1000000000000000.0", "1000000000000000.0"},
      {123456789012345680000.0, "123456789012345680000.0", "123456789012345680000.0"},
      {1e21, "1e+21", "1e+21"},
      {-1.5e300, "-1.5e+300", "-1.5e+300"},
      {5e-324, "5e-324", "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308", "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberText::shortest(c.value), c.shortest) << c.shortest;
    EXPECT_EQ(NumberText::cell(c.value), c.cell) << c.shortest;
    // Reading the text back must give the very same double, from the smallest denormal to the
    // maximum. Negative zero compares equal to zero, so its sign is checked by the text alone.
    EXPECT_EQ(std::strtod(NumberText::shortest(c.value).c_str(), nullptr), c.value) << c.shortest;
  }
  EXPECT_EQ(NumberText::cell(std::nan("")), "NaN");
  EXPECT_EQ(NumberText::cell(std::numeric_limits<double>::infinity()), "Infinity");
  EXPECT_EQ(NumberText::cell(-std::numeric_limits<double>::infinity()), "-Infinity");
}

TEST(ExportPaths, RelativeClimbsOutOfTheFoldersNotShared) {
  struct Case {
    std::string from;
    std::string to;
    std::string out;
  };
  // The first path is a folder and the second a file, so the last part of the second is never
  // matched against a folder. From "A/B" to "A/C/Page.md" only A is shared: one ".." leaves B,
  // then C/Page.md follows.
  const std::vector<Case> cases = {
      {"", "Page.md", "Page.md"},
      {"", "A/B/Page.md", "A/B/Page.md"},
      {"A/B", "Page.md", "../../Page.md"},
      {"A", "A/Page.md", "Page.md"},
      {"A/B", "A/C/Page.md", "../C/Page.md"},
      {"A/B", "A/B/C/Page.md", "C/Page.md"},
      // A folder named like the file is not shared with it.
      {"A", "A", "../A"},
      {"A/B", "attachments/x.png", "../../attachments/x.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExportPaths::relative(c.from, c.to), c.out) << c.from << " -> " << c.to;
}

TEST(PropertyValueText, TimesInUtcMillisecondsAndDaysAsIsoDays) {
  using namespace std::chrono;
  // One second plus 2345678 microseconds is 3.345678 seconds. The expected 03.345 shows that the
  // rest is cut off and not rounded up to 346.
  const auto instant = sys_days(2024y / 3 / 1) + 9h + 30min + 1s + 2345678us;
  EXPECT_EQ(PropertyValueText::instant(DateText::Instant(instant)), "2024-03-01T09:30:03.345Z");
  EXPECT_EQ(PropertyValueText::instant(sys_time<milliseconds>(sys_days(1999y / 12 / 31))),
            "1999-12-31T00:00:00.000Z");
  // Before the epoch the fraction still counts forward within its second.
  EXPECT_EQ(PropertyValueText::instant(sys_time<milliseconds>(milliseconds(-1))), "1969-12-31T23:59:59.999Z");
  // Years past four digits or before the first keep every digit and sign.
  EXPECT_EQ(PropertyValueText::instant(sys_time<milliseconds>(sys_days(12345y / 6 / 7) + 8h + 9min + 10s + 11ms)),
            "12345-06-07T08:09:10.011Z");
  // The sign counts towards the four places, so year -12 is padded to -012.
  EXPECT_EQ(PropertyValueText::instant(sys_time<milliseconds>(sys_days(year(-12) / 1 / 2))), "-012-01-02T00:00:00.000Z");
  EXPECT_EQ(PropertyValueText::instant(sys_time<milliseconds>(sys_days(0y / 1 / 1))), "0000-01-01T00:00:00.000Z");
  const auto day = DateText::Instant(sys_days(2025y / 2 / 7));
  EXPECT_EQ(PropertyValueText::date(DateValue::absolute(day)), "2025-02-07");
  // The end is written as the last day itself, not the day after it: three days on from the 7th is
  // the 10th. Without the third argument the time of day is left out; with it, as below, both ends
  // become full instants.
  EXPECT_EQ(PropertyValueText::date(DateValue::absolute(day, day + days(3))), "2025-02-07/2025-02-10");
  EXPECT_EQ(PropertyValueText::date(DateValue::absolute(day + 90min, day + 2h, true)),
            "2025-02-07T01:30:00.000Z/2025-02-07T02:00:00.000Z");
}

TEST(ExportSpaces, TrimsUnicodeBlanksButNotOtherCharacters) {
  EXPECT_EQ(ExportSpaces::trim(" \t\n a b \r\n"), "a b");
  EXPECT_EQ(ExportSpaces::trim("\u00A0\u3000title\u2003\uFEFF"), "title");
  EXPECT_EQ(ExportSpaces::trim("   "), "");
  EXPECT_EQ(ExportSpaces::trim("é"), "é");
  EXPECT_EQ(ExportSpaces::trim("\u00E0"), "\u00E0");  // its second byte is A0, like a no-break space's
  EXPECT_EQ(ExportSpaces::leading("  x "), 2U);
  // The counts are in bytes, not characters: one for the space and two for the no-break space in
  // UTF-8.
  EXPECT_EQ(ExportSpaces::trailing("  x \u00A0"), 3U);
  // Leading and trailing counts thus never add up to more than the length, so a caller can
  // subtract both without going below zero.
  EXPECT_EQ(ExportSpaces::trailing("   "), 0U);  // all leading, counted once
}

}  // namespace
}  // namespace vellumo
