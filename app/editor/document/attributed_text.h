// AttributedText: a block's text in the document and back.
//
// In the document a text run is characters with a QTextCharFormat whose user
// properties name its attributions: the marks ("bold", "italics",
// "underline", "strikethrough", "code"), the highlight ("vellumo.hl" with its
// colour), marks this version does not know ("vellumo.unknown." + name) and
// the link (the anchor). A mention and an unknown run are one U+FFFC each,
// with an object type of their own and their data in the format. A newline
// inside a block is U+2028. Reading gives back exactly the runs written.
//
// Offsets: in the document a mention and an unknown run take one position
// each; BlockText counts an unknown run as 0. toBlockTextOffset and
// toDocumentOffset convert between the two within one block.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>

#include "model/blocks/block_text.h"
#include "model/blocks/text_mark.h"

namespace vellumo {

class RunLooks;

// The formats made while one document is filled: runs with the same marks
// (and nothing else) and mentions of the same page share one format, built
// once instead of once per run. Made with looks for one block, every format
// is written with the run's look in that block.
class RunFormats {
 public:
  RunFormats() = default;
  RunFormats(RunLooks& looks, QTextBlock block) : looks_(&looks), block_(std::move(block)) {}

  const QTextCharFormat& text(const TextRun& run);
  const QTextCharFormat& mention(const std::string& pageUid);
  QTextCharFormat unknownRun(const nlohmann::ordered_json& object);

 private:
  QTextCharFormat looked(QTextCharFormat stored) const;

  RunLooks* looks_ = nullptr;
  QTextBlock block_;
  std::map<int, QTextCharFormat> byMarks_;
  std::map<std::string, QTextCharFormat, std::less<>> mentions_;
  QTextCharFormat made_;  // a run with a highlight, a link or unknown marks
};

struct AttributedText {
  static constexpr std::string_view kHighlightId = "vellumo.hl";
  static constexpr std::string_view kUnknownMarkPrefix = "vellumo.unknown.";
  static constexpr std::string_view kLinkId = "link";

  // Inserts `text` at the cursor's position (toAttributedText); `formats`,
  // when given, keeps the formats for the next insertions.
  static void insert(QTextCursor& cursor, const BlockText& text, RunFormats* formats = nullptr);
  // The runs of `block` from document offset `start` to `end` (default: the
  // block's end), normalised (fromAttributedText).
  static BlockText read(const QTextBlock& block, int start = 0, int end = -1);

  // The character format of a text run's styling.
  static QTextCharFormat formatOf(const TextRun& run);
  static QTextCharFormat mentionFormat(const std::string& pageUid);
  static QTextCharFormat unknownRunFormat(const nlohmann::ordered_json& object);

  // The attribution ids a character format carries, in TextMark order, then
  // "vellumo.hl", the unknown marks ("vellumo.unknown." + name) and "link".
  static std::vector<std::string> attributionIds(const QTextCharFormat& format);
  // The mark of a named attribution; none for any other id.
  static std::optional<TextMark> markFromAttribution(std::string_view id);
  // The named attribution of a mark.
  static std::string_view attributionOf(TextMark mark);

  // Marks as a bit set (bit n is TextMark value n), as formats hold them.
  static int markBits(const std::vector<TextMark>& marks);
  static std::vector<TextMark> marksOfBits(int bits);

  static int toBlockTextOffset(const QTextBlock& block, int documentOffset);
  static int toDocumentOffset(const QTextBlock& block, int blockTextOffset);
  // The block's length in document positions (placeholders count 1).
  static int documentLength(const QTextBlock& block) { return block.length() - 1; }
};

}  // namespace vellumo
