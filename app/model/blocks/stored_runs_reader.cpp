#include "model/blocks/stored_runs_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace vellumo {
namespace {

// The bytes a JSON string holds as they are: printable ASCII but the quote
// and the backslash.
constexpr std::array<bool, 256> kPlainAscii = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

// Where the stretch of bytes from `at` that a JSON string holds as they are
// (kPlainAscii) ends, looked for eight bytes at a time: nearly every byte
// of a stored text is one of them.
const char* plainStretchEnd(const char* at, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  // The high bit of each byte below `n` (at most 0x80) is set, and no bit
  // at all when no byte is below it.
  const auto below = [](std::uint64_t word, std::uint64_t n) { return (word - kOnes * n) & ~word & kHighBits; };
  while (end - at >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, 8);
    const std::uint64_t stops = below(word, 0x20) | (word & kHighBits) | below(word ^ (kOnes * '"'), 1) |
                                below(word ^ (kOnes * '\\'), 1);
    if (stops != 0) break;
    at += 8;
  }
  while (at != end && kPlainAscii[static_cast<unsigned char>(*at)]) ++at;
  return at;
}

// A forward reader over one stored text. Every reading step answers false
// when the text leaves the accepted shape; the caller then gives up.
class RunCursor {
 public:
  explicit RunCursor(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  // Takes `c` after any whitespace.
  bool take(char c) {
    skipSpace();
    if (at_ == end_ || *at_ != c) return false;
    ++at_;
    return true;
  }
  bool atEnd() {
    skipSpace();
    return at_ == end_;
  }
  // Reads a key of one plain character after any whitespace, the only kind
  // of key the accepted shape has.
  bool shortKey(char& name) {
    skipSpace();
    if (end_ - at_ < 3 || at_[0] != '"' || at_[2] != '"' || !plainAscii(at_[1])) return false;
    name = at_[1];
    at_ += 3;
    return true;
  }
  // Reads a JSON string after any whitespace into `out`, decoding escapes.
  bool string(std::string& out) {
    if (!take('"')) return false;
    out.clear();
    while (true) {
      // The longest stretch needing no decoding is copied at once.
      const char* start = at_;
      at_ = plainStretchEnd(at_, end_);
      out.append(start, at_);
      if (at_ == end_) return false;
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c == '\\') {
        ++at_;
        if (!escape(out)) return false;
      } else if (!utf8Sequence(out)) {
        return false;  // a control character or bytes that are not UTF-8
      }
    }
  }

 private:
  static bool plainAscii(char c) { return kPlainAscii[static_cast<unsigned char>(c)]; }

  void skipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  // One UTF-8 character of two to four bytes, checked as strictly as the
  // general reader does: no overlong forms, no surrogates, nothing past
  // U+10FFFF.
  bool utf8Sequence(std::string& out) {
    const auto lead = static_cast<unsigned char>(*at_);
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    int continuations = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      continuations = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      continuations = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (end_ - at_ <= continuations) return false;
    for (int i = 1; i <= continuations; ++i) {
      const auto byte = static_cast<unsigned char>(at_[i]);
      if (byte < low || byte > high) return false;
      low = 0x80;
      high = 0xBF;
    }
    out.append(at_, at_ + continuations + 1);
    at_ += continuations + 1;
    return true;
  }

  bool escape(std::string& out) {
    if (at_ == end_) return false;
    const char c = *at_++;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out.push_back(c);
        return true;
      case 'b':
        out.push_back('\b');
        return true;
      case 'f':
        out.push_back('\f');
        return true;
      case 'n':
        out.push_back('\n');
        return true;
      case 'r':
        out.push_back('\r');
        return true;
      case 't':
        out.push_back('\t');
        return true;
      case 'u':
        return unicodeEscape(out);
      default:
        return false;
    }
  }

  // The four hex digits after "\u", or -1.
  int hex4() {
    if (end_ - at_ < 4) return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *at_++;
      int digit = 0;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return -1;
      }
      value = value * 16 + digit;
    }
    return value;
  }

  bool unicodeEscape(std::string& out) {
    const int first = hex4();
    if (first < 0 || (first >= 0xDC00 && first <= 0xDFFF)) return false;
    auto point = static_cast<std::uint32_t>(first);
    if (first >= 0xD800 && first <= 0xDBFF) {
      if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
      at_ += 2;
      const int second = hex4();
      if (second < 0xDC00 || second > 0xDFFF) return false;
      point = 0x10000 + ((point - 0xD800) << 10) + (static_cast<std::uint32_t>(second) - 0xDC00);
    }
    appendUtf8(out, point);
    return true;
  }

  static void appendUtf8(std::string& out, std::uint32_t point) {
    const auto byte = [&out](std::uint32_t b) { out.push_back(static_cast<char>(b)); };
    if (point < 0x80) {
      byte(point);
    } else if (point < 0x800) {
      byte(0xC0 | (point >> 6));
      byte(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
      byte(0xE0 | (point >> 12));
      byte(0x80 | ((point >> 6) & 0x3F));
      byte(0x80 | (point & 0x3F));
    } else {
      byte(0xF0 | (point >> 18));
      byte(0x80 | ((point >> 12) & 0x3F));
      byte(0x80 | ((point >> 6) & 0x3F));
      byte(0x80 | (point & 0x3F));
    }
  }

  const char* at_;
  const char* end_;
};

// The "m" list: strings only.
bool readMarkNames(RunCursor& cursor, std::string& name, StoredMarks& marks) {
  if (!cursor.take('[')) return false;
  if (cursor.take(']')) return true;
  do {
    if (!cursor.string(name)) return false;
    marks.add(name);
  } while (cursor.take(','));
  return cursor.take(']');
}

// One run object, added to `runs`: a text run with "t" and optionally "m"
// and "l", or a mention with "p" alone, each key once.
bool readRunObject(RunCursor& cursor, std::string& scratch, std::vector<InlineRun>& runs) {
  if (!cursor.take('{')) return false;
  std::optional<std::string> text;
  std::optional<std::string> link;
  std::optional<std::string> page;
  StoredMarks marks;
  bool hasMarks = false;
  do {
    char key = 0;
    if (!cursor.shortKey(key) || !cursor.take(':')) return false;
    std::optional<std::string>* field = nullptr;
    switch (key) {
      case 't':
        field = &text;
        break;
      case 'l':
        field = &link;
        break;
      case 'p':
        field = &page;
        break;
      case 'm':
        if (hasMarks || !readMarkNames(cursor, scratch, marks)) return false;
        hasMarks = true;
        continue;
      default:
        return false;
    }
    if (field->has_value() || !cursor.string(field->emplace())) return false;
  } while (cursor.take(','));
  if (!cursor.take('}')) return false;
  if (text && !page) {
    runs.emplace_back(TextRun::fromStored(std::move(*text), std::move(marks), std::move(link)));
  } else if (page && !text && !hasMarks && !link) {
    runs.emplace_back(MentionRun{std::move(*page)});
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<InlineRun>> StoredRunsReader::read(std::string_view stored) {
  RunCursor cursor(stored);
  if (!cursor.take('[')) return std::nullopt;
  std::vector<InlineRun> runs;
  if (!cursor.take(']')) {
    // Every run opens an object: the braces bound the number of runs.
    runs.reserve(static_cast<std::size_t>(std::count(stored.begin(), stored.end(), '{')));
    std::string scratch;
    do {
      if (!readRunObject(cursor, scratch, runs)) return std::nullopt;
    } while (cursor.take(','));
    if (!cursor.take(']')) return std::nullopt;
  }
  if (!cursor.atEnd()) return std::nullopt;
  return runs;
}

}  // namespace vellumo
