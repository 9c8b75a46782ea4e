/*
 * Writes a block's runs into a QTextDocument as formatted characters and reads them back. insert
 * gives each run a format, made directly or through a RunFormats that keeps it for reuse; read
 * walks the block's fragments, tells the kind of run from the format's object type and normalises
 * the result. The NodeFormat properties are the contract between the two: whatever formatOf,
 * mentionFormat and unknownRunFormat set, read must look for. The offset conversions walk the same
 * fragments, leaving unknown runs out of the count.
 */
#include "editor/document/attributed_text.h"

#include <array>

#include <QStringList>

#include "editor/document/node_format.h"
#include "editor/document/run_looks.h"
#include "json/stored_json.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;

// In the order of TextMark's values: attributionOf indexes it by value and markFromAttribution
// uses the same index into kAll.
constexpr std::array<std::string_view, 5> kMarkAttributions = {"bold", "italics", "underline", "strikethrough",
                                                               "code"};
constexpr char16_t kLineSeparator = 0x2028;

// Characters QTextCursor::insertText would turn into block or frame breaks.
bool breaksBlocks(char16_t c) { return c == u'\r' || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1; }

// Puts U+2028 in place of each character that could break the block, one for one, so offsets stay
// the same. "a\nb\rc" goes in as "a", a separator, "b", a separator marked with 0x0D, and "c":
// five characters as before.
void insertEscaped(QTextCursor& cursor, const QString& text, const QTextCharFormat& format) {
  qsizetype from = 0;
  auto flush = [&](qsizetype to) {
    if (to > from) cursor.insertText(text.mid(from, to - from), format);
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    if (c != u'\n' && c != kLineSeparator && !breaksBlocks(c)) continue;
    flush(i);
    // A copy, so that the literal character marks this separator alone and not the text after it.
    // It still carries the run's styling across the line break.
    QTextCharFormat separator = format;
    // A U+2028 of the text's own is marked too, or it would be read back as a newline.
    if (c != u'\n') separator.setProperty(NodeFormat::kLiteralChar, int(c));
    cursor.insertText(QString(QChar(kLineSeparator)), separator);
    from = i + 1;
  }
  flush(text.size());
}

// The text of a plain text fragment as stored: U+2028 is a newline unless the
// format says which character it stands for.
std::string storedText(QStringView text, const QTextCharFormat& format) {
  if (!text.contains(QChar(kLineSeparator))) return text.toUtf8().toStdString();
  // A fragment has a single format, so one literal character serves all the separators in it.
  const QChar literal = format.hasProperty(NodeFormat::kLiteralChar)
                            ? QChar(char16_t(format.intProperty(NodeFormat::kLiteralChar)))
                            : QChar(u'\n');
  QString out = text.toString();
  for (auto& c : out) {
    if (c.unicode() == kLineSeparator) c = literal;
  }
  return out.toStdString();
}

// The reverse of formatOf. Missing marks read as 0 and missing unknown marks as an empty list; the
// highlight is tested with hasProperty, so that an empty value still differs from none.
TextRun runOf(std::string text, const QTextCharFormat& format) {
  std::optional<std::string> highlight;
  if (format.hasProperty(NodeFormat::kHighlight)) highlight = format.stringProperty(NodeFormat::kHighlight).toStdString();
  std::optional<std::string> link;
  if (format.isAnchor()) link = format.anchorHref().toStdString();
  std::vector<std::string> extra;
  for (const auto& name : format.property(NodeFormat::kUnknownMarks).toStringList()) extra.push_back(name.toStdString());
  return TextRun(std::move(text), AttributedText::marksOfBits(format.intProperty(NodeFormat::kMarks)),
                 std::move(highlight), std::move(link), std::move(extra));
}

}  // namespace

// Bold (0) and underline (2) give 1 | 4 = 5. A repeated mark sets the same bit, and marksOfBits
// returns the marks in kAll order, whatever order they came in.
int AttributedText::markBits(const std::vector<TextMark>& marks) {
  int bits = 0;
  for (auto mark : marks) bits |= 1 << mark.value();
  return bits;
}

std::vector<TextMark> AttributedText::marksOfBits(int bits) {
  std::vector<TextMark> marks;
  for (auto mark : TextMark::kAll) {
    if (bits & (1 << mark)) marks.push_back(mark);
  }
  return marks;
}

QTextCharFormat AttributedText::formatOf(const TextRun& run) {
  QTextCharFormat format;
  // Properties are set only where the run has something to say, so a plain run has an empty format
  // and runOf can tell an absent highlight by its missing property.
  if (!run.marks().empty()) format.setProperty(NodeFormat::kMarks, markBits(run.marks()));
  if (run.highlight()) format.setProperty(NodeFormat::kHighlight, QString::fromStdString(*run.highlight()));
  if (!run.extraMarks().empty()) {
    QStringList names;
    for (const auto& name : run.extraMarks()) names << QString::fromStdString(name);
    format.setProperty(NodeFormat::kUnknownMarks, names);
  }
  if (run.link()) {
    format.setAnchor(true);
    format.setAnchorHref(QString::fromStdString(*run.link()));
  }
  return format;
}

QTextCharFormat AttributedText::mentionFormat(const std::string& pageUid) {
  QTextCharFormat format;
  format.setObjectType(NodeFormat::kMentionObject);
  format.setProperty(NodeFormat::kMentionUid, QString::fromStdString(pageUid));
  return format;
}

QTextCharFormat AttributedText::unknownRunFormat(const ordered_json& object) {
  QTextCharFormat format;
  format.setObjectType(NodeFormat::kUnknownRunObject);
  // The whole object travels as JSON text in the format, and read parses it again; the character
  // in the document is only its placeholder.
  format.setProperty(NodeFormat::kUnknownRun, QString::fromStdString(object.dump()));
  return format;
}

// Without looks the stored format is used as it is.
QTextCharFormat RunFormats::looked(QTextCharFormat stored) const {
  return looks_ != nullptr ? looks_->looked(block_, stored) : stored;
}

const QTextCharFormat& RunFormats::text(const TextRun& run) {
  // The cache key is the mark bits alone, so a run with anything more must bypass it, or it would
  // get the format of another run with the same marks. The reference to made_ holds only until the
  // next such run; insert uses it at once.
  if (run.highlight() || run.link() || !run.extraMarks().empty()) {
    made_ = looked(AttributedText::formatOf(run));
    return made_;
  }
  const int bits = AttributedText::markBits(run.marks());
  auto it = byMarks_.find(bits);
  // References into a std::map stay valid as more formats are added.
  if (it == byMarks_.end()) it = byMarks_.emplace(bits, looked(AttributedText::formatOf(run))).first;
  return it->second;
}

const QTextCharFormat& RunFormats::mention(const std::string& pageUid) {
  auto it = mentions_.find(pageUid);
  if (it == mentions_.end()) it = mentions_.emplace(pageUid, looked(AttributedText::mentionFormat(pageUid))).first;
  return it->second;
}

QTextCharFormat RunFormats::unknownRun(const ordered_json& object) {
  return looked(AttributedText::unknownRunFormat(object));
}

void AttributedText::insert(QTextCursor& cursor, const BlockText& text, RunFormats* formats) {
  static const QString object(QChar::ObjectReplacementCharacter);
  for (const auto& run : text.runs()) {
    if (const auto* textRun = std::get_if<TextRun>(&run)) {
      // An empty run has no character to carry its format, so it leaves no trace in the document.
      if (textRun->text().empty()) continue;
      const QString characters = QString::fromStdString(textRun->text());
      if (formats != nullptr) {
        insertEscaped(cursor, characters, formats->text(*textRun));
      } else {
        insertEscaped(cursor, characters, formatOf(*textRun));
      }
    } else if (const auto* mention = std::get_if<MentionRun>(&run)) {
      // The object type in the format makes this a mention, not the character: a U+FFFC within a
      // text run has no object type and is read back as text.
      cursor.insertText(object, formats != nullptr ? formats->mention(mention->pageUid) : mentionFormat(mention->pageUid));
    } else {
      const auto& unknown = std::get<UnknownRun>(run).object;
      cursor.insertText(object, formats != nullptr ? formats->unknownRun(unknown) : unknownRunFormat(unknown));
    }
  }
}

BlockText AttributedText::read(const QTextBlock& block, int start, int end) {
  const int length = documentLength(block);
  // A negative or too large end means the block's end; a start at or past the end gives no runs.
  if (end < 0 || end > length) end = length;
  std::vector<InlineRun> runs;
  // The block's text is copied once, and the fragments follow each other
  // from the block's start: a long block of many runs is read in one pass.
  const QString blockText = block.text();
  int at = 0;
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    const int fragmentStart = at;
    at += fragment.length();
    // Cuts the fragment to the range asked for: for 3 to 8, fragments 0 to 5 and 5 to 12 give 3 to
    // 5 and 5 to 8.
    const int from = std::max(fragmentStart, start);
    const int to = std::min(at, end);
    if (from >= to) continue;
    const QTextCharFormat format = fragment.charFormat();
    const int objectType = format.objectType();
    if (objectType == NodeFormat::kMentionObject) {
      const auto uid = format.stringProperty(NodeFormat::kMentionUid).toStdString();
      // Neighbouring mentions of one page have equal formats and can form a single fragment, so
      // each character gives a run of its own.
      for (int i = from; i < to; ++i) runs.emplace_back(MentionRun{uid});
    } else if (objectType == NodeFormat::kUnknownRunObject) {
      auto object = StoredJson::read(format.stringProperty(NodeFormat::kUnknownRun).toStdString());
      // Data that does not parse, or is not a JSON object, gives no run.
      if (object.is_discarded() || !object.is_object()) continue;
      for (int i = from; i < to; ++i) runs.emplace_back(UnknownRun{object});
    } else if (objectType != QTextFormat::NoObject) {
      // An embed's own character, or an object this version does not know
      // (a picture a rich-text paste left behind): not text of the block.
      continue;
    } else {
      // The range is in block offsets, which index blockText directly.
      runs.emplace_back(runOf(storedText(QStringView(blockText).mid(from, to - from), format), format));
    }
  }
  return BlockText::normalize(std::move(runs));
}

std::vector<std::string> AttributedText::attributionIds(const QTextCharFormat& format) {
  std::vector<std::string> ids;
  for (auto mark : marksOfBits(format.intProperty(NodeFormat::kMarks))) ids.emplace_back(attributionOf(mark));
  if (format.hasProperty(NodeFormat::kHighlight)) ids.emplace_back(kHighlightId);
  for (const auto& name : format.property(NodeFormat::kUnknownMarks).toStringList()) {
    // The prefix keeps an unknown mark's name from being taken for one of the named ids.
    ids.push_back(std::string(kUnknownMarkPrefix) + name.toStdString());
  }
  if (format.isAnchor()) ids.emplace_back(kLinkId);
  return ids;
}

std::optional<TextMark> AttributedText::markFromAttribution(std::string_view id) {
  for (std::size_t i = 0; i < kMarkAttributions.size(); ++i) {
    if (kMarkAttributions[i] == id) return TextMark::kAll[i];
  }
  return std::nullopt;
}

std::string_view AttributedText::attributionOf(TextMark mark) { return kMarkAttributions[mark.value()]; }

// Takes away the unknown runs before the offset. With "ab", an unknown run and "cd", document
// offset 4 becomes 3, while offset 2, just before the unknown run, stays 2.
int AttributedText::toBlockTextOffset(const QTextBlock& block, int documentOffset) {
  int unknown = 0;
  const int base = block.position();
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    const int from = fragment.position() - base;
    if (from >= documentOffset) break;
    if (fragment.charFormat().objectType() == NodeFormat::kUnknownRunObject) {
      // Unknown runs with equal formats can share a fragment; only those before the offset count.
      unknown += std::min(fragment.length(), documentOffset - from);
    }
  }
  return documentOffset - unknown;
}

// In the same block of "ab", an unknown run and "cd", offset 3 passes "ab" with 2 counted, skips
// the unknown run and lands one into "cd", at document offset 4.
int AttributedText::toDocumentOffset(const QTextBlock& block, int blockTextOffset) {
  int counted = 0;  // block text units passed
  const int base = block.position();
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    const bool unknown = fragment.charFormat().objectType() == NodeFormat::kUnknownRunObject;
    if (unknown) {
      // Takes no block text units: an offset that reaches it lands before it,
      // as splitting puts an unknown run at the offset into the tail.
      if (counted == blockTextOffset) return fragment.position() - base;
      continue;
    }
    // Reaching the fragment's end is enough: offset 2 stops right after "ab", before the unknown
    // run. The test for unknown runs above therefore decides only for offset 0 in a block that
    // starts with one.
    if (counted + fragment.length() >= blockTextOffset) {
      return fragment.position() - base + (blockTextOffset - counted);
    }
    counted += fragment.length();
  }
  // An offset past the text lands at the block's end.
  return documentLength(block);
}

}  // namespace vellumo
