/*
 * Builds the whole CSV text in one string: write() puts down the mark, then sends the header and
 * each row through appendRow(), which has cell() decide the quoting for one cell at a time.
 */
#include "export/csv_text.h"

#include "export/export_spaces.h"

namespace vellumo {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kRowEnd = "\r\n";
}  // namespace

std::string CsvText::write(const Row& header, const std::vector<Row>& rows) {
  std::string out(kByteOrderMark);
  appendRow(out, header);
  for (const Row& row : rows) appendRow(out, row);
  return out;
}

void CsvText::appendRow(std::string& out, const Row& row) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) out += ',';
    out += cell(row[i]);
  }
  out += kRowEnd;
}

std::string CsvText::cell(std::string_view text) {
  // The text 5" wide holds a quote, so it comes out as "5"" wide"; plain text such as 12 goes out
  // as it is.
  const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos || ExportSpaces::leading(text) > 0 ||
                      ExportSpaces::trailing(text) > 0;
  if (!quoted) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace vellumo
