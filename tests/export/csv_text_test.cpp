// The CSV dialect: byte order mark, CR LF after every row, RFC 4180 quotes.
#include <gtest/gtest.h>

#include "export/csv_text.h"

namespace vellumo {
namespace {

// Commas, quotes and line breaks need quoting for the format itself; blanks and tabs need it only
// at the edges. A quote inside is doubled, so say "hi" ends in three quotes.
TEST(CsvText, QuotesCellsThatASpreadsheetWouldSplitOrTrim) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"cr\rhere", "\"cr\rhere\""},
      {" lead", "\" lead\""},
      {"trail ", "\"trail \""},
      {"tab\t", "\"tab\t\""},
      {"a b", "a b"},
      {"=1+2", "=1+2"},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvText::cell(c.in), c.out) << c.in;
}

TEST(CsvText, WritesMarkHeaderAndRowsEachEndedByCrLf) {
  EXPECT_EQ(CsvText::write({"Name", "Tags"}, {{"a", "x, y"}, {"b", ""}}),
            "\xEF\xBB\xBFName,Tags\r\na,\"x, y\"\r\nb,\r\n");
  // Without rows the mark and the header are still written, with the header's own CR LF.
  EXPECT_EQ(CsvText::write({"Name"}, {}), "\xEF\xBB\xBFName\r\n");
}

}  // namespace
}  // namespace vellumo
