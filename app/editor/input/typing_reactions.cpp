/*
 * Rewrites a block right after text was typed into it: prefixes become block types, web addresses
 * become links and closed delimiters become marks. afterTyping records the block and caret in a
 * Typing and tries the reactions in order. A reaction changes nothing itself but returns edit
 * requests or nothing, and the first to return requests has them executed and ends the run. Inline
 * marks are tried last and are followed by a change of the typing format.
 */
#include "editor/input/typing_reactions.h"
#include "editor/input/unicode_pattern.h"

#include <functional>
#include <utility>
#include <optional>
#include <vector>

#include <QRegularExpression>

#include "model/blocks/block_type.h"
#include "editor/document/attributed_text.h"
#include "editor/document/block_node_factory.h"
#include "editor/document/document_nodes.h"
#include "editor/document/node_change_tracker.h"
#include "editor/document/node_format.h"
#include "editor/engine/editor_controller.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;
using Requests = std::vector<EditRequest>;

// The block the text went into, as the reactions see it.
struct Typing {
  QTextBlock block;
  QString id;
  QString text;  // the block's document text, placeholders as U+FFFC
  // An offset within the block, exclusive: two characters typed at offset 3 give 5.
  int end = 0;   // where the typed text ends
  // True only for a caret without a selection, in this block and exactly at `end`.
  bool caretAtEnd = false;
  // A reference, so a Typing must not outlive the TypedText passed to afterTyping.
  const TypedText& typed;

  QString blockType() const { return block.blockFormat().stringProperty(NodeFormat::kBlockType); }
  NodeKind kind() const { return DocumentNodes::kindOf(block); }
  bool isCode() const { return kind() == NodeKind::paragraph && blockType() == QStringLiteral("code"); }
  bool endsWithSpace() const { return !typed.text.isEmpty() && typed.text.back().isSpace(); }
  // A space just typed with the caret right after it, in a paragraph-based
  // block other than code.
  bool prefixTyped() const { return endsWithSpace() && caretAtEnd && kind() == NodeKind::paragraph && !isCode(); }
  int depth() const { return DocumentNodes::depthOf(block); }
};

DocSelection caretAt(const QString& id, int offset) { return {{id, offset}, {id, offset}}; }

EditorNode nodeOf(const QString& id, BlockType type, int depth, BlockText text = {},
                  std::optional<ordered_json> props = std::nullopt) {
  return BlockNodeFactory::nodeFor(id, BlockContent{std::string(type.name()), depth, std::move(text),
                                                    props ? *props : type.defaultProps()});
}

// The block as `type`, holding its text after the first `prefix` positions.
Requests convert(const Typing& t, BlockType type, int prefix, int depth, std::optional<ordered_json> props = {}) {
  // The new node keeps the block's id, so the selection request after it can still address it.
  // Offset 0 is where the text after the prefix now begins.
  return {edit::ReplaceNode{t.id, nodeOf(t.id, type, depth, AttributedText::read(t.block, prefix), std::move(props))},
          edit::ChangeSelection{caretAt(t.id, 0)}};
}

std::optional<Requests> heading(const Typing& t) {
  // Anchored at both ends, so it matches only while the block holds nothing but the marks and the
  // space.
  static const QRegularExpression re = unicodePattern(R"(^#{1,6}\s+$)");
  if (!t.prefixTyped()) return std::nullopt;
  const auto match = re.match(t.text);
  if (!match.hasMatch()) return std::nullopt;
  // The space is taken off the length: "## " is 3 long and gives level 2. Three to six marks all
  // make a heading3.
  const auto level = match.capturedLength() - 1;
  const BlockType type = level <= 1 ? BlockType::heading1 : level == 2 ? BlockType::heading2 : BlockType::heading3;
  return convert(t, type, int(t.text.size()), t.depth());
}

std::optional<Requests> bulleted(const Typing& t) {
  // Open at the end, so text after the marker is kept: a space typed after the dash in "-milk"
  // makes a bulleted item holding "milk".
  static const QRegularExpression re = unicodePattern(R"(^\s*[*•-]\s+)");
  if (!t.prefixTyped()) return std::nullopt;
  const auto match = re.match(t.text);
  if (!match.hasMatch()) return std::nullopt;
  return convert(t, BlockType::bulleted, int(match.capturedLength()), t.depth());
}

bool isNumbered(const QTextBlock& block) {
  return DocumentNodes::kindOf(block) == NodeKind::listItem && block.blockFormat().boolProperty(NodeFormat::kOrdered);
}

// The number a numbered item shows: one more than the numbered items
// straight before it at its depth (deeper blocks between them count not).
long long displayedNumber(const QTextBlock& item) {
  const int depth = DocumentNodes::depthOf(item);
  long long number = 1;
  for (QTextBlock block = item.previous(); block.isValid(); block = block.previous()) {
    const int d = DocumentNodes::depthOf(block);
    // Nested blocks are skipped, while a shallower block or an unnumbered one at the same depth
    // ends the count. For numbered, nested bullet, numbered, the last item shows 2.
    if (d > depth) continue;
    if (d < depth || !isNumbered(block)) break;
    ++number;
  }
  return number;
}

std::optional<Requests> numbered(const Typing& t) {
  static const QRegularExpression re = unicodePattern(R"(^\s*(\d+)[.)]\s+)");
  if (!t.prefixTyped()) return std::nullopt;
  const auto match = re.match(t.text);
  if (!match.hasMatch()) return std::nullopt;
  bool ok = false;
  const long long number = match.captured(1).toLongLong(&ok);
  // Fails when the digits do not fit a long long; the text then stays as typed.
  if (!ok) return std::nullopt;
  const int prefix = int(match.capturedLength());
  // A 1 starts a list anywhere, and at depth 0 whatever the block's own depth was.
  if (number == 1) return convert(t, BlockType::numbered, prefix, 0);
  // Any other number has to continue the block directly before, whose depth it takes over. "3. "
  // converts after an item showing 2 and stays text after one showing 1.
  const QTextBlock previous = t.block.previous();
  if (!previous.isValid() || !isNumbered(previous) || displayedNumber(previous) != number - 1) return std::nullopt;
  return convert(t, BlockType::numbered, prefix, DocumentNodes::depthOf(previous));
}

std::optional<Requests> quote(const Typing& t) {
  // The marker and one space must be the block's entire text, so the quote starts out empty.
  static const QRegularExpression re = unicodePattern(R"(^>\s$)");
  if (!t.prefixTyped() || !re.match(t.text).hasMatch()) return std::nullopt;
  return convert(t, BlockType::quote, int(t.text.size()), t.depth());
}

std::optional<Requests> divider(const Typing& t) {
  // The second alternative is an em dash and a hyphen: while "---" is typed one key at a time,
  // emDash has already replaced the first two hyphens when the third arrives.
  static const QRegularExpression re = unicodePattern(R"(^(---|—-)\s)");
  // Uses its own conditions in place of prefixTyped, so blocks that are not paragraph-based also
  // qualify if isTextBlock accepts them.
  if (t.typed.text != QStringLiteral(" ") || !t.caretAtEnd || !DocumentNodes::isTextBlock(t.block) || t.isCode()) {
    return std::nullopt;
  }
  const auto match = re.match(t.text);
  if (!match.hasMatch()) return std::nullopt;
  // The block is not converted. It loses the prefix and keeps the rest of its text, and a new
  // divider goes in at its position; the caret then finds the block by its id, which the insertion
  // leaves alone.
  return Requests{edit::DeleteContent{{t.id, 0}, {t.id, int(match.capturedLength())}},
                  edit::InsertNodeAt{t.block.blockNumber(),
                                     nodeOf(NodeChangeTracker::freshId(), BlockType::divider, t.depth())},
                  edit::ChangeSelection{caretAt(t.id, 0)}};
}

std::optional<Requests> emDash(const Typing& t) {
  // caretAtEnd is tested first because it proves that `end` lies within the block's text; with the
  // test for at least 2, the index end - 2 is then in range.
  if (!t.caretAtEnd || !t.typed.text.endsWith(u'-') || t.end < 2 || t.text[t.end - 2] != u'-' ||
      !DocumentNodes::isTextBlock(t.block) || t.isCode()) {
    return std::nullopt;
  }
  // Each request works on the result of the one before. For "a--" `end` is 3: positions 1 to 3 are
  // deleted, the dash goes in at 1 and the caret lands at 2.
  return Requests{edit::DeleteContent{{t.id, t.end - 2}, {t.id, t.end}},
                  edit::InsertText{{t.id, t.end - 2}, "\u2014"}, edit::ChangeSelection{caretAt(t.id, t.end - 1)}};
}

std::optional<Requests> todoPrefix(const Typing& t) {
  static const QRegularExpression re = unicodePattern(R"(^\[ ?\]\s)");
  // prefixTyped alone would let other paragraph-based blocks through; the type name limits this to
  // plain paragraphs.
  if (!t.prefixTyped() || t.blockType() != QStringLiteral("paragraph")) return std::nullopt;
  const auto match = re.match(t.text);
  if (!match.hasMatch()) return std::nullopt;
  // The props given here replace the type's defaults and are not merged with them.
  return convert(t, BlockType::todo, int(match.capturedLength()), t.depth(), ordered_json{{"checked", false}});
}

std::optional<Requests> codeFence(const Typing& t) {
  if (!t.typed.text.endsWith(u'`') || t.kind() != NodeKind::paragraph || t.blockType() != QStringLiteral("paragraph") ||
      t.text != QStringLiteral("```")) {
    return std::nullopt;
  }
  // The third backtick converts at once, without a space. The first two are still there by then,
  // because closedSpan refuses an empty inner text and so makes no code mark of them.
  return convert(t, BlockType::code, 3, t.depth());
}

bool hasAnchor(const QTextBlock& block, int from, int to) {
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    const int start = fragment.position() - block.position();
    // Both ranges are half-open, so a link that ends at `from` or starts at `to` does not count as
    // overlapping.
    if (start < to && start + fragment.length() > from && fragment.charFormat().isAnchor()) return true;
  }
  return false;
}

// A web address before the space just typed becomes a link; links already
// there stay as they are.
std::optional<Requests> linkDetection(const Typing& t) {
  if (!t.endsWithSpace() || !t.caretAtEnd || !DocumentNodes::isTextBlock(t.block) || t.isCode()) return std::nullopt;
  // The word is found backwards from the typed space: skip whitespace, go back to the next
  // whitespace or placeholder, then cut trailing punctuation, so that a sentence's full stop stays
  // outside the link.
  int wordEnd = t.end - 1;
  while (wordEnd > 0 && t.text[wordEnd - 1].isSpace()) --wordEnd;
  int wordStart = wordEnd;
  while (wordStart > 0 && !t.text[wordStart - 1].isSpace() && t.text[wordStart - 1] != QChar::ObjectReplacementCharacter) {
    --wordStart;
  }
  while (wordEnd > wordStart && QStringLiteral(".,;:!?").contains(t.text[wordEnd - 1])) --wordEnd;
  const QString word = t.text.mid(wordStart, wordEnd - wordStart);
  static const QRegularExpression web = unicodePattern(R"(^https?://[^\s/?#]+\S*$)");
  // Lower case is used for the pattern only, so an upper-case scheme is accepted while the href
  // keeps the word as typed.
  if (!web.match(word.toLower()).hasMatch() || !TextRun::isValidLink(word.toStdString()) ||
      hasAnchor(t.block, wordStart, wordEnd)) {
    return std::nullopt;
  }
  const QString href = word;
  return Requests{edit::EditFormats{{t.id, wordStart}, {t.id, wordEnd}, [href](QTextCharFormat& format) {
                                      format.setAnchor(true);
                                      format.setAnchorHref(href);
                                    }}};
}

// `delimiter` is the length of one delimiter and `inner` that of the text between the two:
// "**ab**" gives 2 and 2.
struct Span {
  TextMark mark;
  int delimiter;
  int inner;
};

// The inner length of "<open>inner<close>" ending the text, none when the
// text does not end so. The inner text holds no delimiter and no
// placeholder.
std::optional<int> closedSpan(const QString& text, QChar delimiter, int width) {
  // Works backwards from the end. For "x**ab**" and width 2, n is 7, the closing pair sits at 5
  // and 6, i stops at 3 and the inner length is 7 - 2 - 3 = 2; positions 2 and 1 must then hold
  // the opening pair.
  const auto n = text.size();
  for (int k = 1; k <= width; ++k) {
    if (n < k || text[n - k] != delimiter) return std::nullopt;
  }
  qsizetype i = n - width;
  while (i > 0 && text[i - 1] != delimiter && text[i - 1] != QChar::ObjectReplacementCharacter) --i;
  const int inner = int(n - width - i);
  // Rejects an empty span such as "****", and a start too close to the front for an opening
  // delimiter, which keeps text[i - k] below in range.
  if (inner < 1 || i < width) return std::nullopt;
  for (int k = 1; k <= width; ++k) {
    if (text[i - k] != delimiter) return std::nullopt;
  }
  return inner;
}

std::optional<Span> spanEnding(const QString& text) {
  if (const auto bold = closedSpan(text, u'*', 2)) return Span{TextMark::bold, 2, *bold};
  if (const auto strike = closedSpan(text, u'~', 2)) return Span{TextMark::strike, 2, *strike};
  if (const auto italic = closedSpan(text, u'*', 1)) {
    const auto open = text.size() - 2 - *italic;  // the opening "*"
    // Another "*" before the opening one means a bold span that is not closed yet: "**ab*" has to
    // wait for its last star and must not turn italic.
    if (open == 0 || text[open - 1] != u'*') return Span{TextMark::italic, 1, *italic};
  }
  if (const auto code = closedSpan(text, u'`', 1)) return Span{TextMark::code, 1, *code};
  return std::nullopt;
}

// The requests and the mark's bit.
std::optional<std::pair<Requests, int>> inlineMark(const Typing& t) {
  const QString& typed = t.typed.text;
  if (typed.isEmpty() || !QStringLiteral("*~`").contains(typed.back())) return std::nullopt;
  if (!DocumentNodes::isTextBlock(t.block) || t.isCode()) return std::nullopt;
  const int caret = t.typed.offset + int(typed.size());
  // Guards against a typed range that reaches past the text the block holds now.
  if (t.text.size() < caret) return std::nullopt;
  // Only the text up to the end of the typed piece is examined, so what follows it in the block
  // does not matter.
  const auto span = spanEnding(t.text.left(caret));
  if (!span) return std::nullopt;
  const int closeStart = caret - span->delimiter;
  const int innerStart = closeStart - span->inner;
  const int openStart = innerStart - span->delimiter;
  const int bit = 1 << span->mark.value();
  // Marks share one integer property, a bit each, so the OR adds this mark and keeps those already
  // on the text.
  auto addMark = [bit](QTextCharFormat& format) { format.setProperty(NodeFormat::kMarks, format.intProperty(NodeFormat::kMarks) | bit); };
  // The closing delimiter is deleted first so that the opening offsets still hold. For "**ab**"
  // the caret is 6, closeStart 4, innerStart 2 and openStart 0; after both deletions the mark
  // covers 0 to 2 and the caret lands at 2.
  Requests requests{edit::DeleteContent{{t.id, closeStart}, {t.id, caret}},
                    edit::DeleteContent{{t.id, openStart}, {t.id, innerStart}},
                    edit::EditFormats{{t.id, openStart}, {t.id, openStart + span->inner}, addMark},
                    edit::ChangeSelection{caretAt(t.id, openStart + span->inner)}};
  return std::make_pair(std::move(requests), bit);
}

// Typing after the converted span goes on without its mark.
void dropTypingMark(Composer& composer, int bit) {
  if (!composer.hasSelection()) return;
  QTextCursor cursor = composer.cursor();
  // Qt reports the format of the character before the caret, here the last one of the marked span,
  // so without this step the next letter typed would carry the mark as well.
  QTextCharFormat format = cursor.charFormat();
  const int marks = format.intProperty(NodeFormat::kMarks) & ~bit;
  // The property is removed, not set to 0, because Qt treats a format with a zero property as
  // different from one without it.
  if (marks == 0) {
    format.clearProperty(NodeFormat::kMarks);
  } else {
    format.setProperty(NodeFormat::kMarks, marks);
  }
  cursor.setCharFormat(format);
  composer.set(cursor);
  composer.setTypingStyle(format);
}

}  // namespace

bool TypingReactions::afterTyping(const TypedText& typed) {
  EditorDocument& document = controller_.document();
  Composer& composer = document.composer();
  QTextBlock block;
  if (composer.hasSelection()) block = composer.cursor().block();
  // The caret's block serves only if it is the one typed into; otherwise the block is looked up by
  // id, and when that finds none nothing is done.
  if (!block.isValid() || DocumentNodes::idOf(block) != typed.nodeId) block = document.blockOf(typed.nodeId);
  if (!block.isValid()) return false;
  const int end = typed.offset + int(typed.text.size());
  bool caretAtEnd = false;
  if (composer.hasSelection()) {
    const QTextCursor cursor = composer.cursor();
    caretAtEnd = !cursor.hasSelection() && cursor.block() == block && cursor.position() - block.position() == end;
  }
  const Typing t{block, typed.nodeId, block.text(), end, caretAtEnd, typed};

  using Reaction = std::function<std::optional<Requests>(const Typing&)>;
  // Link detection runs whatever the shortcut setting is. Being first, it also takes a space that
  // completes an address before the prefix reactions see it.
  std::vector<Reaction> reactions{linkDetection};
  if (markdownShortcuts_) {
    reactions.insert(reactions.end(), {heading, bulleted, numbered, quote, divider, emDash, todoPrefix, codeFence});
  }
  for (const auto& reaction : reactions) {
    if (auto requests = reaction(t)) {
      // Executing makes the offsets in `t` stale, so no other reaction may run on it afterwards.
      document.execute(*requests);
      return true;
    }
  }
  if (!markdownShortcuts_) return false;
  const auto mark = inlineMark(t);
  if (!mark) return false;
  document.execute(mark->first);
  // Has to follow the execution, since it reads the format at the caret the requests have just
  // placed.
  dropTypingMark(composer, mark->second);
  return true;
}

}  // namespace vellumo
