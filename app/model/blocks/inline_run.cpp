/*
 * Builds text runs in one normal form and decides which links they keep. The names of a stored "m"
 * list are first sorted into marks, highlight and extra marks, then passed through fromStored to
 * the constructor, which orders and filters them so that sameStyle can compare field by field. The
 * length is cached, so code that changes the text must update it too, as append does.
 */
#include "model/blocks/inline_run.h"

#include <algorithm>
#include <array>

#include <QtCore/QUrl>

#include "model/blocks/plain_web_link.h"
#include "model/blocks/utf16.h"

namespace vellumo {
namespace {

constexpr std::array<std::string_view, 4> kLinkSchemes = {"http", "https", "mailto", "vellumo"};

bool isSchemeChar(char c, bool first) {
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The URI scheme of `link` in lower case, or none when it has no scheme.
std::optional<std::string> schemeOf(const std::string& link) {
  const auto colon = link.find(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    // In "a/b:c" the '/' ends the search, so a colon later in a relative link is not taken for the
    // end of a scheme.
    if (!isSchemeChar(link[i], i == 0)) return std::nullopt;
    // Lower-casing lets isValidLink compare exactly with kLinkSchemes: "HTTPS:" gives "https".
    scheme.push_back(static_cast<char>(link[i] >= 'A' && link[i] <= 'Z' ? link[i] - 'A' + 'a' : link[i]));
  }
  return scheme;
}

}  // namespace

void StoredMarks::add(std::string_view name) {
  if (auto mark = TextMark::fromName(name)) {
    marks.push_back(*mark);
  } else if (name.size() > kHighlightPrefix.size() && name.starts_with(kHighlightPrefix)) {
    highlight = std::string(name.substr(kHighlightPrefix.size()));
  } else {
    // A bare "hl:" also lands here, being no longer than the prefix, and is kept as an extra mark.
    extraMarks.emplace_back(name);
  }
}

TextRun TextRun::fromStored(std::string text, StoredMarks&& marks, std::optional<std::string> link) {
  return TextRun(std::move(text), std::move(marks.marks), std::move(marks.highlight), std::move(link),
                 std::move(marks.extraMarks));
}

TextRun::TextRun(std::string text, std::vector<TextMark> marks, std::optional<std::string> highlight,
                 std::optional<std::string> link, std::vector<std::string> extraMarks)
    : text_(std::move(text)), highlight_(std::move(highlight)), extraMarks_(std::move(extraMarks)) {
  // Walking kAll instead of `marks` sets the order and drops repeats in one pass.
  for (auto mark : TextMark::kAll) {
    if (std::find(marks.begin(), marks.end(), TextMark(mark)) != marks.end()) marks_.push_back(mark);
  }
  std::sort(extraMarks_.begin(), extraMarks_.end(),
            [](const std::string& a, const std::string& b) { return Utf16::less(a, b); });
  // std::unique removes only neighbouring repeats, so the sort has to come first.
  extraMarks_.erase(std::unique(extraMarks_.begin(), extraMarks_.end()), extraMarks_.end());
  if (link && isValidLink(*link)) link_ = std::move(link);
  // Measured on text_, because `text` has been moved from by now.
  length_ = Utf16::length(text_);
}

bool TextRun::hasMark(TextMark mark) const { return std::find(marks_.begin(), marks_.end(), mark) != marks_.end(); }

TextRun TextRun::withText(std::string text) const {
  // Built without copying this run's text: a cut of a long text would
  // otherwise copy the whole of it for every piece.
  TextRun copy(std::move(text));
  // These fields are already in normal form, so they are copied without sorting or checking the
  // link again.
  copy.marks_ = marks_;
  copy.highlight_ = highlight_;
  copy.link_ = link_;
  copy.extraMarks_ = extraMarks_;
  return copy;
}

void TextRun::append(std::string_view more) {
  text_ += more;
  // Only the added part is measured, so merging many short runs does not recount the growing text.
  length_ += Utf16::length(more);
}

bool TextRun::sameStyle(const TextRun& other) const {
  return marks_ == other.marks_ && highlight_ == other.highlight_ && link_ == other.link_ &&
         extraMarks_ == other.extraMarks_;
}

bool TextRun::isValidLink(const std::string& link) {
  const auto scheme = schemeOf(link);
  // The scheme is checked separately because QUrl alone would also accept others, such as "ftp".
  if (!scheme || std::find(kLinkSchemes.begin(), kLinkSchemes.end(), *scheme) == kLinkSchemes.end()) return false;
  if (PlainWebLink::matches(link)) return true;
  return QUrl(QString::fromStdString(link), QUrl::TolerantMode).isValid();
}

std::size_t runLength(const InlineRun& run) {
  if (const auto* text = std::get_if<TextRun>(&run)) return text->length();
  // BlockText::splitAt relies on both lengths being below 2: no offset may fall inside a run it
  // cannot cut.
  return std::holds_alternative<MentionRun>(run) ? 1 : 0;
}

}  // namespace vellumo
