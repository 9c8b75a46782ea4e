// CanonicalJson: the one text of a JSON value that two devices agree on
// whatever order their maps' keys came in.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace vellumo {

struct CanonicalJson {
  // The compact JSON text of `value` with the keys of every map, at every
  // depth, in ascending order of their UTF-16 code units; lists keep their
  // order and every other value (numbers keep their form) is written as is.
  static std::string of(const nlohmann::ordered_json& value);
  // Whether text `a` orders before text `b` by UTF-16 code units (UTF-8
  // byte order differs only where a character beyond U+FFFF meets one from
  // U+E000 to U+FFFF).
  static bool lessUtf16(const std::string& a, const std::string& b);
};

}  // namespace vellumo
