/*
 * Pairs the last copied blocks with their plain text, so that a paste is recognised by its text
 * alone. remember() builds the text and keeps both; blocksFor() asks holds() and falls back to the
 * Markdown import.
 */
#include "editor/input/block_clipboard.h"

#include "editor/document/overloaded.h"
#include "editor/input/markdown_importer.h"

namespace vellumo {

bool BlockClipboard::holds(const QString& text) const {
  if (!lastBlocks_) return false;
  QString unified = text;
  // The remembered lines are joined with a bare \n, so a paste that comes back with \r\n is
  // unified before the comparison.
  unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return unified == lastText_;
}

std::vector<BlockSpec> BlockClipboard::blocksFor(const QString& text) const {
  if (holds(text)) return *lastBlocks_;
  return MarkdownImporter::parse(text);
}

QString BlockClipboard::remember(std::vector<BlockSpec> blocks, const TitleLookup& titleOf) {
  // The text must be built before the blocks are moved away below.
  lastText_ = plainText(blocks, titleOf);
  lastBlocks_ = std::move(blocks);
  return lastText_;
}

QString BlockClipboard::plainText(const std::vector<BlockSpec>& blocks, const TitleLookup& titleOf) {
  QStringList lines;
  lines.reserve(qsizetype(blocks.size()));
  for (const auto& block : blocks) {
    std::string line;
    for (const auto& run : block.text.runs()) {
      std::visit(Overloaded{
                     [&](const TextRun& text) { line += text.text(); },
                     [&](const MentionRun& mention) {
                       if (!titleOf) return;
                       if (const auto title = titleOf(mention.pageUid)) line += *title;
                     },
                     [](const UnknownRun&) {},
                 },
                 run);
    }
    // A block without any text still adds an empty line, which keeps one line per block.
    lines.append(QString::fromStdString(line));
  }
  return lines.join(u'\n');
}

}  // namespace vellumo
