#include "editor/input/markdown_importer.h"
#include "editor/input/unicode_pattern.h"

#include <algorithm>
#include <functional>

#include <QRegularExpression>

#include "model/blocks/block_type.h"
#include "editor/input/markdown_inline.h"
#include "model/blocks/utf16.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;

struct BlockPatterns {
  QRegularExpression fence = unicodePattern(R"(^\s*(```|~~~)\s*([^`\s]*)\s*$)");
  QRegularExpression divider = unicodePattern(R"(^\s*([-*_])(\s*\1){2,}\s*$)");
  QRegularExpression heading = unicodePattern(R"(^(#{1,6})\s+(.*)$)");
  QRegularExpression todo = unicodePattern(R"(^(\s*)[-*+]\s+\[([ xX])\]\s?(.*)$)");
  QRegularExpression bulleted = unicodePattern(R"(^(\s*)[-*+]\s+(.*)$)");
  QRegularExpression numbered = unicodePattern(R"(^(\s*)\d{1,9}[.)]\s+(.*)$)");
  QRegularExpression quote = unicodePattern(R"(^>\s?(.*)$)");

  bool anyMatches(QStringView line) const {
    for (const auto* p : {&fence, &divider, &heading, &todo, &bulleted, &numbered, &quote}) {
      if (p->match(line).hasMatch()) return true;
    }
    return false;
  }
};

const BlockPatterns& patterns() {
  static const BlockPatterns instance;
  return instance;
}

int indentOf(QStringView leading) {
  int width = 0;
  for (QChar c : leading) width += c == u'\t' ? 2 : 1;
  return std::min(width / 2, MarkdownImporter::kMaxIndent);
}

// The indents met so far, each with the depth it was given: an indent seen
// before gets its depth again, a deeper one one level more.
int depthFor(std::vector<std::pair<int, int>>& open, int indent) {  // (indent, depth), indents rising
  while (!open.empty() && open.back().first > indent) open.pop_back();
  if (open.empty()) {
    open.emplace_back(indent, 0);
  } else if (open.back().first < indent) {
    open.emplace_back(indent, open.back().second + 1);
  }
  return open.back().second;
}

// Cuts runs, as they come, into pieces of at most kMaxBlockLength
// positions each, in one walk: cutting the rest again for every piece would
// copy a long line once per piece. A piece ends early rather than split a
// surrogate pair, and an unknown run right at a cut opens the next piece
// when more text follows it.
class PieceCutter {
 public:
  void add(InlineRun run) {
    const std::size_t length = runLength(run);
    const auto* text = std::get_if<TextRun>(&run);
    if (length == 0) {
      if (text != nullptr) return;
      if (used_ == kMax) {
        waiting_.push_back(std::move(run));
      } else {
        piece_.push_back(std::move(run));
      }
      return;
    }
    if (!waiting_.empty()) {
      flush();
      for (auto& held : waiting_) piece_.push_back(std::move(held));
      waiting_.clear();
    }
    if (text == nullptr) {
      if (used_ == kMax) flush();
      piece_.push_back(std::move(run));
      used_ += length;
      return;
    }
    if (used_ + length <= kMax) {
      piece_.push_back(std::move(run));
      used_ += length;
      return;
    }
    std::string_view rest = text->text();
    while (!rest.empty()) {
      const auto cut = Utf16::byteOffset(rest, kMax - used_);
      if (cut == 0) {
        flush();
        continue;
      }
      const std::string_view part = rest.substr(0, cut);
      piece_.push_back(text->withText(std::string(part)));
      used_ += Utf16::length(part);
      rest.remove_prefix(cut);
    }
  }

  // The pieces, each normalised; one empty piece when no run came.
  std::vector<BlockText> finish() {
    for (auto& held : waiting_) piece_.push_back(std::move(held));
    waiting_.clear();
    if (!piece_.empty() || pieces_.empty()) flush();
    return std::move(pieces_);
  }

 private:
  static constexpr std::size_t kMax = MarkdownImporter::kMaxBlockLength;

  void flush() {
    // Grown a run at a time, the piece may hold room for as many runs again.
    std::vector<InlineRun> runs = std::exchange(piece_, {});
    runs.shrink_to_fit();
    pieces_.push_back(BlockText::normalize(std::move(runs)));
    used_ = 0;
  }

  std::vector<BlockText> pieces_;
  std::vector<InlineRun> piece_;
  std::vector<InlineRun> waiting_;  // runs of no length met with the piece full
  std::size_t used_ = 0;
};

// A line's blocks of one type, each handed to `add` in order: more than
// one when its text is longer than a block may be. The line's runs are cut
// as the parse finds them.
void textBlocks(BlockType type, int indent, QStringView line, const ordered_json& props,
                const std::function<void(BlockSpec)>& add) {
  PieceCutter cutter;
  MarkdownInline::parseInline(MarkdownInline::escape(line), [&cutter](InlineRun&& run) { cutter.add(std::move(run)); });
  for (auto& text : cutter.finish()) add(BlockSpec::forType(type, indent, std::move(text), props));
}

}  // namespace

BlockText MarkdownImporter::inlineText(const QString& line) {
  return BlockText::normalize(MarkdownInline::parseInline(MarkdownInline::escape(line)));
}

bool MarkdownImporter::looksLikeMarkdown(const QStringList& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const QString& line) { return patterns().anyMatches(line); });
}

void MarkdownImporter::normalizeDepths(std::vector<BlockSpec>& blocks) {
  std::vector<std::pair<int, int>> open;
  for (auto& block : blocks) block.indent = depthFor(open, block.indent);
}

std::vector<BlockSpec> MarkdownImporter::splitLong(std::vector<BlockSpec> blocks) {
  std::vector<BlockSpec> out;
  out.reserve(blocks.size());
  for (auto& block : blocks) {
    if (block.text.length() <= kMaxBlockLength) {
      out.push_back(std::move(block));
      continue;
    }
    PieceCutter cutter;
    for (const auto& run : block.text.runs()) cutter.add(run);
    block.text = BlockText();
    for (auto& text : cutter.finish()) out.push_back(BlockSpec{block.type, block.indent, std::move(text), block.props});
  }
  return out;
}

MarkdownImporter::Reader::Reader(const QString& input) : text_(input) {
  // Shared with the caller's text unless it has line ends to change.
  if (text_.contains(u'\r')) {
    text_.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text_.replace(u'\r', u'\n');
  }
  // Blank lines at the end give nothing, not even in an open code block.
  qsizetype last = text_.size() - 1;
  while (last >= 0 && text_[last].isSpace()) --last;
  if (last < 0) {
    position_ = 1;
    end_ = 0;
    text_.clear();
    return;
  }
  end_ = text_.indexOf(u'\n', last);
  if (end_ < 0) end_ = text_.size();
  // Markdown as soon as one line has a block's syntax.
  while (!atEnd() && !markdown_) markdown_ = patterns().anyMatches(takeLine());
  position_ = 0;
}

QStringView MarkdownImporter::Reader::takeLine() {
  const qsizetype newline = text_.indexOf(u'\n', position_);
  const qsizetype stop = newline < 0 || newline > end_ ? end_ : newline;
  const QStringView line = QStringView(text_).sliced(position_, stop - position_);
  position_ = stop + 1;
  return line;
}

void MarkdownImporter::Reader::readMarkdownLine(QStringView line, std::vector<BlockSpec>& out) {
  const BlockPatterns& p = patterns();
  const auto add = [&](BlockSpec block) {
    block.indent = depthFor(open_, block.indent);
    out.push_back(std::move(block));
  };
  // The blocks of one line, all at the depth of its first.
  const auto addAll = [&](BlockType type, int indent, QStringView text,
                          const ordered_json& props = ordered_json::object()) {
    std::optional<int> depth;
    textBlocks(type, indent, text, props, [&](BlockSpec block) {
      if (!depth) depth = depthFor(open_, block.indent);
      block.indent = *depth;
      out.push_back(std::move(block));
    });
  };
  if (const auto fence = p.fence.match(line); fence.hasMatch()) {
    const QStringView marker = fence.capturedView(1);
    QStringList body;
    while (!atEnd()) {
      const QStringView next = takeLine();
      if (next.trimmed().startsWith(marker)) break;
      body.append(next.toString());
    }
    const QString code = body.join(u'\n');
    BlockText text = code.isEmpty() ? BlockText() : BlockText({TextRun(code.toStdString())});
    add(BlockSpec::forType(BlockType::code, 0, std::move(text),
                           ordered_json{{"language", fence.captured(2).toStdString()}, {"wrap", false}}));
    return;
  }
  if (line.trimmed().isEmpty()) return;
  if (p.divider.match(line).hasMatch()) {
    add(BlockSpec::forType(BlockType::divider));
  } else if (const auto m = p.heading.match(line); m.hasMatch()) {
    const auto level = m.capturedLength(1);
    const BlockType type = level == 1 ? BlockType::heading1 : level == 2 ? BlockType::heading2 : BlockType::heading3;
    addAll(type, 0, m.capturedView(2));
  } else if (const auto t = p.todo.match(line); t.hasMatch()) {
    addAll(BlockType::todo, indentOf(t.capturedView(1)), t.capturedView(3),
           ordered_json{{"checked", t.capturedView(2) != QStringView(u" ")}});
  } else if (const auto b = p.bulleted.match(line); b.hasMatch()) {
    addAll(BlockType::bulleted, indentOf(b.capturedView(1)), b.capturedView(2));
  } else if (const auto n = p.numbered.match(line); n.hasMatch()) {
    addAll(BlockType::numbered, indentOf(n.capturedView(1)), n.capturedView(2));
  } else if (const auto q = p.quote.match(line); q.hasMatch()) {
    addAll(BlockType::quote, 0, q.capturedView(1));
  } else {
    addAll(BlockType::paragraph, 0, line);
  }
}

std::vector<BlockSpec> MarkdownImporter::Reader::next(qsizetype length) {
  std::vector<BlockSpec> blocks;
  const qsizetype stop = position_ + std::max<qsizetype>(length, 1);
  while (!atEnd() && position_ < stop) {
    const QStringView line = takeLine();
    if (markdown_) {
      readMarkdownLine(line, blocks);
    } else {
      blocks.push_back(
          BlockSpec::forType(BlockType::paragraph, 0, BlockText::normalize(MarkdownInline::plainRuns(line))));
    }
  }
  return splitLong(std::move(blocks));
}

std::vector<BlockSpec> MarkdownImporter::parse(const QString& text) {
  Reader reader(text);
  std::vector<BlockSpec> blocks;
  while (!reader.atEnd()) {
    std::vector<BlockSpec> part = reader.next(qsizetype(1) << 20);
    if (blocks.empty()) {
      blocks = std::move(part);
    } else {
      blocks.insert(blocks.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
  }
  return blocks;
}

}  // namespace vellumo
