/*
 * Finds the trigger being typed by scanning backwards from the caret, so the nearest deciding
 * character settles the result. react() hands what detect() finds to setActive(), the one place
 * that writes active_ and publishes it. detect() also reads and clears dismissed_, so calling it
 * can change what a later call returns.
 */
#include "editor/engine/inline_query_detector.h"

#include "editor/document/document_nodes.h"
#include "editor/document/node_format.h"

namespace vellumo {
namespace {

bool isCodeBlock(const QTextBlock& block) {
  return DocumentNodes::kindOf(block) == NodeKind::paragraph &&
         block.blockFormat().stringProperty(NodeFormat::kBlockType) == QStringLiteral("code");
}

bool isLineBreak(QChar c) { return c == u'\n' || c == QChar::LineSeparator; }

// "[[" and up to 60 characters other than brackets and line breaks.
std::optional<int> linkTrigger(const QString& before) {
  // The character at i - 1 has size - i characters after it, which is the query length, so a query
  // of exactly kMaxLinkQuery still counts. For "see [[ab" the scan stops at i = 6 and returns 4.
  for (qsizetype i = before.size(); i > 0 && before.size() - i <= InlineQueryDetector::kMaxLinkQuery; --i) {
    const QChar c = before[i - 1];
    if (c == u'[') return i >= 2 && before[i - 2] == u'[' ? std::optional<int>(int(i - 2)) : std::nullopt;
    if (c == u']' || isLineBreak(c)) return std::nullopt;
  }
  return std::nullopt;
}

// "/" at the start or after white space and up to 30 characters other than
// white space and "/".
std::optional<int> slashTrigger(const QString& before) {
  for (qsizetype i = before.size(); i > 0 && before.size() - i <= InlineQueryDetector::kMaxSlashQuery; --i) {
    const QChar c = before[i - 1];
    if (c == u'/') {
      // In "a /he" a space precedes the slash and the start is 2; in "a/b" a letter does, so there
      // is no query. Testing i == 1 first keeps the index from going below zero.
      const bool opens = i == 1 || before[i - 2].isSpace();
      return opens ? std::optional<int>(int(i - 1)) : std::nullopt;
    }
    if (c.isSpace()) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<InlineQuery> InlineQueryDetector::detect(const EditorDocument& document) {
  const Composer& composer = document.composer();
  if (!composer.hasSelection()) return std::nullopt;
  const QTextCursor cursor = composer.cursor();
  if (cursor.hasSelection()) return std::nullopt;
  const QTextBlock block = cursor.block();
  if (!DocumentNodes::isTextBlock(block) || isCodeBlock(block)) return std::nullopt;
  const int caret = cursor.position() - block.position();
  const QString before = block.text().left(caret);
  std::optional<InlineQuery> query;
  // Links go first because their query may hold spaces and slashes: "[[a /b" is a mention of "a
  // /b", not a slash query.
  if (const auto start = linkTrigger(before)) {
    query = InlineQuery{InlineQuery::Kind::mention, DocumentNodes::idOf(block), *start, caret,
                        before.mid(*start + 2).toStdString()};
  } else if (const auto slash = slashTrigger(before)) {
    query = InlineQuery{InlineQuery::Kind::slash, DocumentNodes::idOf(block), *slash, caret,
                        before.mid(*slash + 1).toStdString()};
  }
  if (!query) {
    dismissed_.reset();
    return std::nullopt;
  }
  // The start stays put while the query grows, so a dismissed trigger stays quiet as typing goes
  // on.
  if (dismissed_ && dismissed_->first == query->nodeId && dismissed_->second == query->start) return std::nullopt;
  return query;
}

void InlineQueryDetector::react(const EditorDocument& document) { setActive(detect(document)); }

void InlineQueryDetector::dismiss() {
  // Must precede setActive(), which clears the node and start noted here.
  if (active_) dismissed_ = std::make_pair(active_->nodeId, active_->start);
  setActive(std::nullopt);
}

void InlineQueryDetector::setActive(std::optional<InlineQuery> query) {
  if (query == active_) return;
  active_ = std::move(query);
  changes_.publish(active_);
}

}  // namespace vellumo
