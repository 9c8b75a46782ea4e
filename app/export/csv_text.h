// CsvText: the CSV dialect of the collection export, as spreadsheets read
// it: UTF-8 behind a byte order mark (which tells spreadsheets the text is
// UTF-8), cells joined by commas, every row ended by CR LF, quotes as in
// RFC 4180.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellumo {

struct CsvText {
  using Row = std::vector<std::string>;

  // The byte order mark, then the header and each row, every one followed
  // by CR LF (the last one too).
  static std::string write(const Row& header, const std::vector<Row>& rows);
  // Appends one row and its CR LF to `out`.
  static void appendRow(std::string& out, const Row& row);
  // The text in double quotes, inner quotes doubled, when it holds a comma,
  // a quote, a CR or an LF or has white space at either end (which a
  // spreadsheet would otherwise drop); else the text unchanged.
  static std::string cell(std::string_view text);
};

}  // namespace vellumo
