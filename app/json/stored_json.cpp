/*
 * Scans a text's brackets first and parses it only when they stay within the limit.
 */
#include "json/stored_json.h"

namespace vellumo {
namespace {

template <typename Json>
Json readBounded(std::string_view text) {
  if (!StoredJson::nestingWithin(text)) return Json(Json::value_t::discarded);
  return Json::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace

// One pass without recursion, stopping at the first bracket too deep. With a limit of 2, "[[1]]"
// passes and "[[[" fails at its third bracket.
bool StoredJson::nestingWithin(std::string_view text, std::size_t limit) {
  // Unsigned, so lowering it at zero would wrap round to a huge number.
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so \" does not end the string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > limit) return false;
        break;
      case ']':
      case '}':
        // Unbalanced closers make the text malformed; the parser says so.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

nlohmann::ordered_json StoredJson::read(std::string_view text) { return readBounded<nlohmann::ordered_json>(text); }

nlohmann::json StoredJson::readUnordered(std::string_view text) { return readBounded<nlohmann::json>(text); }

}  // namespace vellumo
