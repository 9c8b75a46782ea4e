#include "export/markdown_text.h"

#include <algorithm>
#include <array>

namespace vellumo {
namespace {

constexpr std::string_view kEscaped = "\\`*_[]~<>|";

// kEscaped as a table by byte: escaping looks at every character of every
// exported text.
constexpr std::array<bool, 256> kEscapedBytes = [] {
  std::array<bool, 256> table{};
  for (const char c : kEscaped) table[static_cast<unsigned char>(c)] = true;
  return table;
}();
// The bytes that may take a backslash: those above, "&" and "=".
constexpr std::array<bool, 256> kSignBytes = [] {
  std::array<bool, 256> table = kEscapedBytes;
  table[static_cast<unsigned char>('&')] = true;
  table[static_cast<unsigned char>('=')] = true;
  return table;
}();
constexpr std::string_view kUnreservedMarks = "-_.!~*'()";
// A shorter fence would be closed by a backtick run inside the code.
constexpr std::size_t kShortestFence = 3;

bool isAsciiAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Whether `text` at `at` holds an HTML entity or character reference
// ("&copy;", "&#169;", "&#xA9;"), which Markdown readers replace by the
// character it names: text that merely looks like one would change.
bool startsEntity(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '#') {
    ++i;
    if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) ++i;
  }
  const std::size_t nameStart = i;
  while (i < text.size() && isAsciiAlnum(text[i])) ++i;
  return i > nameStart && i < text.size() && text[i] == ';';
}

bool keptInComponent(char c) {
  return isAsciiAlnum(c) || kUnreservedMarks.find(c) != std::string_view::npos;
}

}  // namespace

std::string MarkdownText::escape(std::string_view text) {
  std::string out;
  appendEscaped(out, text);
  return out;
}

void MarkdownText::appendEscaped(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + text.size() / 8);
  // Whether the last character written is an "=" that opens no pair yet.
  bool unpairedEquals = false;
  std::size_t plainFrom = 0;  // the start of the characters not written yet
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Most characters need nothing: they are passed over in runs and
    // written at once, up to the next one that may need a backslash.
    if (!kSignBytes[static_cast<unsigned char>(text[i])]) {
      while (i + 1 < text.size() && !kSignBytes[static_cast<unsigned char>(text[i + 1])]) ++i;
      unpairedEquals = false;
      continue;
    }
    const char c = text[i];
    out.append(text.data() + plainFrom, i - plainFrom);
    plainFrom = i + 1;
    if (kEscapedBytes[static_cast<unsigned char>(c)] || (c == '&' && startsEntity(text, i))) out += '\\';
    if (c == '=') {
      if (unpairedEquals) out += '\\';
      unpairedEquals = !unpairedEquals;
    } else {
      unpairedEquals = false;
    }
    out += c;
  }
  out.append(text.data() + plainFrom, text.size() - plainFrom);
}

std::string MarkdownText::codeFence(std::string_view code) {
  std::size_t longest = 0;
  std::size_t run = 0;
  for (const char c : code) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return std::string(longest < kShortestFence ? kShortestFence : longest + 1, '`');
}

std::string MarkdownText::calloutEmoji(std::string_view icon) {
  constexpr std::string_view kPrefix = "emoji:";
  return icon.starts_with(kPrefix) ? std::string(icon.substr(kPrefix.size())) : std::string();
}

std::string MarkdownText::html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\n': out += ' '; break;
      default: out += c;
    }
  }
  return out;
}

std::string MarkdownText::encodePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (const char c : path) {
    if (c == '/' || keptInComponent(c)) {
      out += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

}  // namespace vellumo
