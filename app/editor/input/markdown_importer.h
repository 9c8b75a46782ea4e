// MarkdownImporter: text (usually the clipboard's) as blocks.
//
// Text with at least one Markdown block line (a code fence, a divider, a
// heading, a to-do, a list item, a quote) is read as Markdown: one block per
// line, blank lines give nothing, inline syntax is parsed. Any other text
// gives one paragraph per line, kept as typed. Either way page-link
// addresses become mentions, depths step down from 0 by at most one level
// per block, and a block longer than kMaxBlockLength positions is cut into
// several of the same kind.
//
// Depths come from the indents relative to each other: lines indented alike
// are siblings whatever their indent, a line indented further than the one
// before is one level deeper, and the first line is at depth 0.
//
// A Reader gives the same blocks a part at a time, so that a long text
// never exists as blocks all at once (a paste lands each part as it comes).
#pragma once

#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "model/blocks/block_text.h"
#include "editor/document/block_records.h"
#include "model/blocks/text_mark.h"

namespace vellumo {

struct MarkdownImporter {
  static constexpr std::size_t kMaxBlockLength = 20000;
  static constexpr int kMaxIndent = 8;

  class Reader {
   public:
    explicit Reader(const QString& text);
    // The blocks of the next lines, read until they reach `length` UTF-16
    // units of the text (a code block is read whole); empty at the end.
    std::vector<BlockSpec> next(qsizetype length);
    bool atEnd() const { return position_ > end_; }

   private:
    // The next line, a view into the text (valid as long as the reader).
    QStringView takeLine();
    void readMarkdownLine(QStringView line, std::vector<BlockSpec>& out);

    QString text_;
    qsizetype position_ = 0;  // where the next line starts
    qsizetype end_ = -1;      // the end of the last line that is not blank
    bool markdown_ = false;
    std::vector<std::pair<int, int>> open_;  // see normalizeDepths
  };

  static std::vector<BlockSpec> parse(const QString& text);
  static bool looksLikeMarkdown(const QStringList& lines);
  // A line's inline syntax as normalised runs.
  static BlockText inlineText(const QString& line);
  // Blocks longer than kMaxBlockLength as consecutive slices.
  static std::vector<BlockSpec> splitLong(std::vector<BlockSpec> blocks);
  // Indents as depths: the first 0, an indent seen before its depth again,
  // a deeper indent one level more than the one before.
  static void normalizeDepths(std::vector<BlockSpec>& blocks);
};

}  // namespace vellumo
