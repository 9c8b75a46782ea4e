// MarkdownText: the small text routines of the Markdown export: escaping,
// code fences, the callout emoji, HTML escaping and link path encoding.
// Every routine takes and gives UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vellumo {

struct MarkdownText {
  // A backslash before each of \ ` * _ [ ] ~ < > |, and before an "&" that
  // starts an entity reference; every "==" (left to right, without
  // overlap) becomes "=\=" so that no highlight opens.
  static std::string escape(std::string_view text);
  // escape(text) appended to `out`.
  static void appendEscaped(std::string& out, std::string_view text);
  // Three backticks, or one more than the longest backtick run of `code`
  // when that run has three or more, so the code can never close its fence.
  static std::string codeFence(std::string_view code);
  // The emoji of an "emoji:" icon value; the empty text for any other icon.
  static std::string calloutEmoji(std::string_view icon);
  // "&", "<" and ">" as entities, each newline as one blank: the text fits
  // in one line of an HTML element.
  static std::string html(std::string_view text);
  // Each "/"-separated segment percent-encoded as a URI component (letters,
  // digits and - _ . ! ~ * ' ( ) kept; other bytes as %XX upper-case), the
  // separators kept.
  static std::string encodePath(std::string_view path);
};

}  // namespace vellumo
