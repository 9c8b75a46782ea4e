// StoredJson: how every codec reads a JSON text that comes from storage or
// from another device.
//
// Such text is untrusted: a row restored from a backup or received by sync
// may nest arrays thousands of levels deep. Parsing itself would cope, but
// copying, comparing and writing a value recurse once per level, and a deep
// enough value overflows the thread's stack (the database worker's included).
// So a text nested deeper than kMaxDepth reads exactly like a malformed one:
// as a discarded value, which each codec turns into its unreadable case.
// Pure functions, safe on any thread; nothing throws.
#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vellumo {

struct StoredJson {
  // The deepest nesting of arrays and objects a stored text may have. The
  // program's own texts nest a handful of levels; at 256 levels the recursive
  // work on a value stays far below even a 512 KiB thread stack.
  static constexpr std::size_t kMaxDepth = 256;

  // The value of `text`, or a discarded value (is_discarded()) when the text
  // is malformed or nested deeper than kMaxDepth.
  static nlohmann::ordered_json read(std::string_view text);
  // The same with sorted object keys, for codecs whose form has no key order.
  static nlohmann::json readUnordered(std::string_view text);

  // Whether no array or object in `text` sits deeper than `limit` levels.
  // Brackets inside strings do not count; the text need not be valid JSON.
  static bool nestingWithin(std::string_view text, std::size_t limit = kMaxDepth);
};

}  // namespace vellumo
