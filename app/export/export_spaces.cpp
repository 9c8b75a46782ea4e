#include "export/export_spaces.h"

namespace vellumo {
namespace {

// The code point of the UTF-8 sequence at `at` and its byte length; a byte
// that starts no valid sequence reads as itself with length 1, which is
// never white space above ASCII.
std::pair<char32_t, std::size_t> decodeAt(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) return {byte, 1};
  char32_t code = length == 1 ? byte : length == 2 ? (byte & 0x1F) : length == 3 ? (byte & 0x0F) : (byte & 0x07);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {byte, 1};
    code = (code << 6) | (next & 0x3F);
  }
  return {code, length};
}

}  // namespace

bool ExportSpaces::isSpace(char32_t c) {
  switch (c) {
    case U'\t': case U'\n': case 0x0B: case 0x0C: case U'\r': case U' ':
    case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::size_t ExportSpaces::spaceAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  // Nearly every character at an edge is ASCII: nothing to decode.
  if (const auto byte = static_cast<unsigned char>(text[at]); byte < 0x80) return isSpace(byte) ? 1 : 0;
  const auto [code, length] = decodeAt(text, at);
  return ExportSpaces::isSpace(code) ? length : 0;
}

std::size_t ExportSpaces::spaceBefore(std::string_view text, std::size_t end) {
  if (end == 0) return 0;
  std::size_t start = end - 1;
  if (const auto byte = static_cast<unsigned char>(text[start]); byte < 0x80) return isSpace(byte) ? 1 : 0;
  // Back over continuation bytes to the start of the last character (at
  // most three of them in valid UTF-8).
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return spaceAt(text, start) == end - start ? end - start : 0;
}

std::size_t ExportSpaces::leading(std::string_view text) {
  std::size_t at = 0;
  while (const std::size_t length = spaceAt(text, at)) at += length;
  return at;
}

std::size_t ExportSpaces::trailing(std::string_view text) {
  const std::size_t start = leading(text);
  std::size_t end = text.size();
  while (end > start) {
    const std::size_t length = spaceBefore(text, end);
    if (length == 0) break;
    end -= length;
  }
  return text.size() - end;
}

std::string ExportSpaces::trim(std::string_view text) {
  const std::size_t start = leading(text);
  const std::size_t end = text.size() - trailing(text);
  return std::string(text.substr(start, end - start));
}

}  // namespace vellumo
