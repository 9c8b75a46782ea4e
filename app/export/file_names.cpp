#include "export/file_names.h"

#include <QString>

#include <regex>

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

std::u32string decoded(std::string_view text) {
  // Invalid UTF-8 reads as U+FFFD, so every name written is valid UTF-8.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU32String();
}

std::string encoded(const std::u32string& text) { return QString::fromStdU32String(text).toStdString(); }

std::u32string trimmed(const std::u32string& text) {
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && ExportSpaces::isSpace(text[start])) ++start;
  while (end > start && ExportSpaces::isSpace(text[end - 1])) --end;
  return text.substr(start, end - start);
}

}  // namespace

std::u32string FileNames::trimDots(std::u32string text) {
  while (!text.empty()) {
    if (text.front() == U'.') {
      text.erase(0, 1);
    } else if (text.back() == U'.' || text.back() == U' ') {
      text.pop_back();
    } else {
      break;
    }
  }
  return text;
}

std::u32string FileNames::truncate(const std::u32string& text) {
  std::size_t bytes = 0;
  std::size_t kept = 0;
  while (kept < text.size() && kept < kMaxCodePoints && bytes + utf8Length(text[kept]) <= kMaxBytes) {
    bytes += utf8Length(text[kept]);
    ++kept;
  }
  return text.substr(0, kept);
}

std::size_t FileNames::reservedLength(std::string_view name) {
  static const std::regex reserved("^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\..*)?$", std::regex::icase);
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_match(name.begin(), name.end(), match, reserved)) return 0;
  return static_cast<std::size_t>(match.length(1));
}

std::string FileNames::safe(std::string_view name, const std::string& fallback) {
  std::u32string text;
  text.reserve(name.size());
  bool inBlanks = false;
  for (const char32_t c : decoded(name)) {
    const bool blank = isForbidden(c) || ExportSpaces::isSpace(c);
    if (blank && inBlanks) continue;
    text.push_back(blank ? U' ' : c);
    inBlanks = blank;
  }
  text = trimDots(trimmed(truncate(trimDots(trimmed(text)))));
  if (text.empty()) return fallback;
  std::string out = encoded(text);
  // Windows takes the device name for the whole file name whatever
  // extensions follow it ("con.txt.md" is "con"), so the mark goes right
  // after the device name.
  if (const std::size_t device = reservedLength(out)) out.insert(device, "_");
  return out;
}

}  // namespace vellumo
