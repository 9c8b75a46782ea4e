#include "model/blocks/plain_web_link.h"

#include <cstddef>

namespace vellumo {
namespace {

constexpr std::size_t kMaxLabel = 63;
constexpr std::size_t kMaxHost = 253;

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool startsWithoutCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

// The length of the host name at the start of `rest`, or 0 when it is not
// one of plain labels.
std::size_t plainHostLength(std::string_view rest) {
  std::size_t at = 0;
  std::size_t labelStart = 0;
  while (true) {
    labelStart = at;
    while (at < rest.size() && (isLower(rest[at]) || isDigit(rest[at]) || rest[at] == '-')) ++at;
    const std::string_view label = rest.substr(labelStart, at - labelStart);
    if (label.empty() || label.size() > kMaxLabel || label.front() == '-' || label.back() == '-' ||
        label.find("--") != std::string_view::npos) {
      return 0;
    }
    if (at < rest.size() && rest[at] == '.') {
      ++at;
      continue;
    }
    break;
  }
  // The last label starts with a letter: no host of digits and dots, which
  // the parser reads as an address of its own.
  if (!isLower(rest[labelStart]) || at > kMaxHost) return 0;
  return at;
}

// Characters of a path, query or fragment that the parser keeps as they are.
constexpr std::string_view kPlainTailMarks = "-._~!$&'()*+,;=:@/?";

bool isPlainTailChar(char c) {
  return isLower(c) || isDigit(c) || (c >= 'A' && c <= 'Z') || kPlainTailMarks.find(c) != std::string_view::npos;
}

}  // namespace

bool PlainWebLink::matches(std::string_view link) {
  std::string_view rest;
  if (startsWithoutCase(link, "http://")) {
    rest = link.substr(7);
  } else if (startsWithoutCase(link, "https://")) {
    rest = link.substr(8);
  } else {
    return false;
  }
  const std::size_t host = plainHostLength(rest);
  if (host == 0) return false;
  rest.remove_prefix(host);
  if (rest.empty()) return true;
  if (rest.front() != '/' && rest.front() != '?' && rest.front() != '#') return false;
  bool fragment = false;
  for (const char c : rest) {
    if (c == '#') {
      if (fragment) return false;
      fragment = true;
    } else if (!isPlainTailChar(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace vellumo
