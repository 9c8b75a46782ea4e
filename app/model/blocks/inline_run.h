// InlineRun: one run of a block's text: styled text, a page mention, or a
// run of a kind this version does not know, kept exactly as it was read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/blocks/text_mark.h"

namespace vellumo {

// The styling a stored "m" list names, read one name at a time: a known mark
// name is a mark, "hl:" and a colour name the highlight (the last one wins),
// any other name an extra mark.
struct StoredMarks {
  static constexpr std::string_view kHighlightPrefix = "hl:";

  std::vector<TextMark> marks;
  std::optional<std::string> highlight;
  std::vector<std::string> extraMarks;

  void add(std::string_view name);
};

// Text with marks, an optional highlight colour name and an optional link.
// Every run is built through the constructor, which puts it in its one
// normal form, so two runs with the same styling compare equal.
class TextRun {
 public:
  // Marks are deduplicated and put in TextMark order; extra marks (mark
  // names this version does not know) are deduplicated and sorted by UTF-16
  // code units; a link that fails isValidLink is dropped. Text and
  // highlight are kept as given. `text` is UTF-8.
  explicit TextRun(std::string text, std::vector<TextMark> marks = {}, std::optional<std::string> highlight = {},
                   std::optional<std::string> link = {}, std::vector<std::string> extraMarks = {});

  // A run read from storage: its text, the styling its "m" list named and
  // its "l" link.
  static TextRun fromStored(std::string text, StoredMarks&& marks, std::optional<std::string> link);

  const std::string& text() const { return text_; }
  const std::vector<TextMark>& marks() const { return marks_; }
  const std::optional<std::string>& highlight() const { return highlight_; }
  const std::optional<std::string>& link() const { return link_; }
  const std::vector<std::string>& extraMarks() const { return extraMarks_; }
  bool hasMark(TextMark mark) const;
  // The text's length in UTF-16 code units.
  std::size_t length() const { return length_; }

  // The same styling (marks, highlight, link, extra marks) with another text.
  TextRun withText(std::string text) const;
  // Grows the text by `more` (merging the next run of the same styling).
  void append(std::string_view more);
  bool sameStyle(const TextRun& other) const;

  // True when `link` parses as a URI whose scheme, lower-cased, is http,
  // https, mailto or vellumo. The link text itself is never re-formatted.
  static bool isValidLink(const std::string& link);

  friend bool operator==(const TextRun&, const TextRun&) = default;

 private:
  std::string text_;
  std::vector<TextMark> marks_;
  std::optional<std::string> highlight_;
  std::optional<std::string> link_;
  std::vector<std::string> extraMarks_;
  std::size_t length_ = 0;
};

// A mention of a page; it takes one character position.
struct MentionRun {
  std::string pageUid;
  friend bool operator==(const MentionRun&, const MentionRun&) = default;
};

// A run object of a kind this version does not know (a JSON object), written
// back exactly as it was read; it takes no position in the text's length.
struct UnknownRun {
  nlohmann::ordered_json object;
  friend bool operator==(const UnknownRun&, const UnknownRun&) = default;
};

using InlineRun = std::variant<TextRun, MentionRun, UnknownRun>;

// The run's length in the block text's offsets: the text's UTF-16 length,
// 1 for a mention, 0 for an unknown run.
std::size_t runLength(const InlineRun& run);

}  // namespace vellumo
