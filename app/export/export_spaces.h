// ExportSpaces: white space as the export's text rules see it: the ASCII
// blanks and line ends plus the Unicode space separators, the line and
// paragraph separators and the byte order mark. Titles and names come from
// users typing on any keyboard, so a no-break or ideographic space at the
// edge of a title counts as blank like any other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vellumo {

struct ExportSpaces {
  // Whether the code point is one of these blanks.
  static bool isSpace(char32_t c);
  // The byte length of the white-space character that starts `text` at
  // `at`, or 0 when the character there is not white space (or `at` is at
  // the end). Precondition: `at` is at the start of a UTF-8 sequence.
  static std::size_t spaceAt(std::string_view text, std::size_t at);
  // The byte length of the white-space character that ends `text` before
  // `end`, or 0.
  static std::size_t spaceBefore(std::string_view text, std::size_t end);
  // The number of leading bytes that are white space.
  static std::size_t leading(std::string_view text);
  // The number of trailing bytes that are white space (never overlapping
  // the leading ones when the text is all white space).
  static std::size_t trailing(std::string_view text);
  // The text without its leading and trailing white space.
  static std::string trim(std::string_view text);
};

}  // namespace vellumo
