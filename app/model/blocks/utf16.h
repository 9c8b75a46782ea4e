// Utf16: UTF-16 measures of UTF-8 texts.
//
// Text offsets and lengths of block texts count UTF-16 code units (a
// character outside the Basic Multilingual Plane counts 2), and sorted lists
// of names are ordered by UTF-16 code units, while the texts themselves are
// held as UTF-8. A byte that is not valid UTF-8 counts as one unit.
#pragma once

#include <cstddef>
#include <string_view>

namespace vellumo {

struct Utf16 {
  // The number of UTF-16 code units of `utf8`.
  static std::size_t length(std::string_view utf8);
  // The byte offset in `utf8` where the first `units` UTF-16 units end. A
  // count that falls inside a surrogate pair stops before that character,
  // so a cut never splits one; a count past the end gives the text's size.
  static std::size_t byteOffset(std::string_view utf8, std::size_t units);
  // True when `a` sorts before `b` by UTF-16 code units.
  static bool less(std::string_view a, std::string_view b);
};

}  // namespace vellumo
