#include "export/file_names.h"

#include <QString>

#include <algorithm>

#include "export/export_spaces.h"

namespace vellumo {
namespace {

bool isForbidden(char32_t c) {
  switch (c) {
    case U'/': case U'\\': case U':': case U'*': case U'?': case U'"': case U'<': case U'>': case U'|':
      return true;
    default:
      return c < 32 || c == 127;
  }
}

std::size_t utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The code point of one character of a name: ASCII names are worked on as
// their bytes, all others as their code points.
char32_t codeOf(char c) { return static_cast<unsigned char>(c); }
char32_t codeOf(char32_t c) { return c; }

std::u32string decoded(std::string_view text) {
  // Invalid UTF-8 reads as U+FFFD, so every name written is valid UTF-8.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU32String();
}

std::string encoded(const std::u32string& text) { return QString::fromStdU32String(text).toStdString(); }

template <typename Text>
Text trimmedOf(const Text& text) {
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && ExportSpaces::isSpace(codeOf(text[start]))) ++start;
  while (end > start && ExportSpaces::isSpace(codeOf(text[end - 1]))) --end;
  return text.substr(start, end - start);
}

template <typename Text>
Text trimDotsOf(Text text) {
  while (!text.empty()) {
    if (text.front() == '.') {
      text.erase(0, 1);
    } else if (text.back() == '.' || text.back() == ' ') {
      text.pop_back();
    } else {
      break;
    }
  }
  return text;
}

template <typename Text>
Text truncatedOf(const Text& text) {
  std::size_t bytes = 0;
  std::size_t kept = 0;
  while (kept < text.size() && kept < FileNames::kMaxCodePoints &&
         bytes + utf8Length(codeOf(text[kept])) <= FileNames::kMaxBytes) {
    bytes += utf8Length(codeOf(text[kept]));
    ++kept;
  }
  return text.substr(0, kept);
}

// The characters of `chars` with every run of blanks and forbidden
// characters made one blank, then trimmed, cut to the limits and trimmed
// again.
template <typename Text, typename Chars>
Text cleaned(const Chars& chars) {
  Text text;
  text.reserve(chars.size());
  bool inBlanks = false;
  for (const auto c : chars) {
    const bool blank = isForbidden(codeOf(c)) || ExportSpaces::isSpace(codeOf(c));
    if (blank && inBlanks) continue;
    text.push_back(blank ? ' ' : c);
    inBlanks = blank;
  }
  return trimDotsOf(trimmedOf(truncatedOf(trimDotsOf(trimmedOf(text)))));
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `name` starts with `word` (lower-case ASCII) in any case.
bool startsWithWord(std::string_view name, std::string_view word) {
  if (name.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (asciiLower(name[i]) != word[i]) return false;
  }
  return true;
}

}  // namespace

std::u32string FileNames::trimDots(std::u32string text) { return trimDotsOf(std::move(text)); }

std::u32string FileNames::truncate(const std::u32string& text) { return truncatedOf(text); }

std::size_t FileNames::reservedLength(std::string_view name) {
  // "con", "prn", "aux", "nul", "com0".."com9" or "lpt0".."lpt9", alone or
  // followed by "." and anything but a line break.
  std::size_t device = 0;
  for (const std::string_view word : {"con", "prn", "aux", "nul"}) {
    if (startsWithWord(name, word)) device = 3;
  }
  if (device == 0 && (startsWithWord(name, "com") || startsWithWord(name, "lpt")) && name.size() > 3 &&
      name[3] >= '0' && name[3] <= '9') {
    device = 4;
  }
  if (device == 0 || (name.size() > device && name[device] != '.')) return 0;
  return name.find_first_of("\n\r", device) == std::string_view::npos ? device : 0;
}

std::string FileNames::safe(std::string_view name, const std::string& fallback) {
  // ASCII, nearly every name, is cleaned as it is; other names as their
  // code points.
  std::string out = isAscii(name) ? cleaned<std::string>(name) : encoded(cleaned<std::u32string>(decoded(name)));
  if (out.empty()) return fallback;
  // Windows takes the device name for the whole file name whatever
  // extensions follow it ("con.txt.md" is "con"), so the mark goes right
  // after the device name.
  if (const std::size_t device = reservedLength(out)) out.insert(device, "_");
  return out;
}

}  // namespace vellumo
