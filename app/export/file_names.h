// FileNames: a page title or an attachment's original name made into a
// file name that every common file system takes: no path or shell
// characters, no control characters, no leading or trailing dots, no
// device names that Windows reserves, and at most 100 code points in at
// most 200 UTF-8 bytes, so that a name with a number and an extension
// added still fits the 255-byte limit of every file system.
#pragma once

#include <string>
#include <string_view>

namespace vellumo {

struct FileNames {
  static constexpr std::size_t kMaxCodePoints = 100;
  static constexpr std::size_t kMaxBytes = 200;

  // The safe form of `name`, or `fallback` (unchanged) when nothing of the
  // name is left.
  static std::string safe(std::string_view name, const std::string& fallback);
  // Drops leading full stops and trailing full stops and blanks until
  // neither is left.
  static std::u32string trimDots(std::u32string text);
  // The longest start of `text` within both limits.
  static std::u32string truncate(const std::u32string& text);
  // The length of the device name that Windows reserves the name for
  // ("con", "lpt1" of "lpt1.txt", in any case), or 0 for a name it takes.
  static std::size_t reservedLength(std::string_view name);
};

}  // namespace vellumo
