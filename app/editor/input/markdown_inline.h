// MarkdownInline: the inline part of Markdown import, one line at a time.
//
// A backslash before one of \ ` * _ [ ] ~ < > | = # escapes that character:
// escape() drops the backslash and records the position, and no inline rule
// takes an escaped character as syntax. Escapes are positions, not a
// character code, so no character of the text itself is ever changed.
//
// parseInline finds the earliest construct (a code span, a link, then the
// styled spans in their order: "**", "__", "~~", "==", "<u>", "*", "_"),
// gives the text before it as plain runs, the construct's content with its
// styling (styled spans nest) and goes on after it. The parse is a loop
// over the remaining text with each pattern's next match remembered, so a
// line with thousands of spans costs time in proportion to its length;
// spans nested deeper than kMaxNesting keep their inner text unparsed.
//
// "\w" and "\s" of the rules are Unicode letters, digits, marks and "_", and
// Unicode white space; an escaped character is neither.
#pragma once

#include <functional>

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "model/blocks/inline_run.h"
#include "model/blocks/text_mark.h"

namespace vellumo {

// The text of an escaped line; without escapes it refers to the line's own
// characters (see escape).
struct EscapedText {
  QString text;
  std::vector<bool> escaped;  // one flag per UTF-16 unit of text
};

struct MarkdownInline {
  static constexpr int kMaxNesting = 16;
  static constexpr const char* kHighlightColor = "yellow";

  // `text` without the backslashes that escape; the result may refer to
  // `text`'s characters and lives no longer than they do.
  static EscapedText escape(QStringView text);
  // Runs of `text` (not normalised).
  static std::vector<InlineRun> parseInline(const EscapedText& text, const std::vector<TextMark>& marks = {},
                                            const std::optional<std::string>& highlight = std::nullopt);
  // The same runs, each handed to `sink` in order as it is found, so a long
  // line's runs need not all be held at once.
  using RunSink = std::function<void(InlineRun&&)>;
  static void parseInline(const EscapedText& text, const RunSink& sink);
  // Text runs with every page-link address ("vellumo://page/" and 32
  // lower-case hex digits) as a mention of that page.
  static std::vector<InlineRun> plainRuns(QStringView text, const std::vector<TextMark>& marks = {},
                                          const std::optional<std::string>& highlight = std::nullopt,
                                          const std::optional<std::string>& link = std::nullopt);
};

}  // namespace vellumo
