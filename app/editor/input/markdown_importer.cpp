#include "editor/input/markdown_importer.h"
#include "editor/input/unicode_pattern.h"

#include <algorithm>

#include <QRegularExpression>

#include "editor/block_type.h"
#include "editor/input/markdown_inline.h"
#include "editor/utf16.h"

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

  bool anyMatches(const QString& line) const {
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

int indentOf(const QString& leading) {
  int width = 0;
  for (QChar c : leading) width += c == u'\t' ? 2 : 1;
  return std::min(width / 2, MarkdownImporter::kMaxIndent);
}

BlockSpec textBlock(BlockType type, int indent, const QString& line, ordered_json props = ordered_json::object()) {
  return BlockSpec::forType(type, indent, MarkdownImporter::inlineText(line), std::move(props));
}

std::vector<BlockSpec> parseMarkdown(const QStringList& lines) {
  const BlockPatterns& p = patterns();
  std::vector<BlockSpec> blocks;
  blocks.reserve(std::size_t(lines.size()));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString& line = lines[i];
    if (const auto fence = p.fence.match(line); fence.hasMatch()) {
      const QString marker = fence.captured(1);
      QStringList body;
      for (++i; i < lines.size() && !lines[i].trimmed().startsWith(marker); ++i) body.append(lines[i]);
      const QString code = body.join(u'\n');
      BlockText text = code.isEmpty() ? BlockText() : BlockText({TextRun(code.toStdString())});
      blocks.push_back(BlockSpec::forType(BlockType::code, 0, std::move(text),
                                          ordered_json{{"language", fence.captured(2).toStdString()}, {"wrap", false}}));
      continue;
    }
    if (line.trimmed().isEmpty()) continue;
    if (p.divider.match(line).hasMatch()) {
      blocks.push_back(BlockSpec::forType(BlockType::divider));
    } else if (const auto m = p.heading.match(line); m.hasMatch()) {
      const auto level = m.capturedLength(1);
      const BlockType type = level == 1 ? BlockType::heading1 : level == 2 ? BlockType::heading2 : BlockType::heading3;
      blocks.push_back(textBlock(type, 0, m.captured(2)));
    } else if (const auto t = p.todo.match(line); t.hasMatch()) {
      blocks.push_back(textBlock(BlockType::todo, indentOf(t.captured(1)), t.captured(3),
                                 ordered_json{{"checked", t.captured(2) != QStringLiteral(" ")}}));
    } else if (const auto b = p.bulleted.match(line); b.hasMatch()) {
      blocks.push_back(textBlock(BlockType::bulleted, indentOf(b.captured(1)), b.captured(2)));
    } else if (const auto n = p.numbered.match(line); n.hasMatch()) {
      blocks.push_back(textBlock(BlockType::numbered, indentOf(n.captured(1)), n.captured(2)));
    } else if (const auto q = p.quote.match(line); q.hasMatch()) {
      blocks.push_back(textBlock(BlockType::quote, 0, q.captured(1)));
    } else {
      blocks.push_back(textBlock(BlockType::paragraph, 0, line));
    }
  }
  return blocks;
}

}  // namespace

BlockText MarkdownImporter::inlineText(const QString& line) {
  return BlockText::normalize(MarkdownInline::parseInline(MarkdownInline::escape(line)));
}

bool MarkdownImporter::looksLikeMarkdown(const QStringList& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const QString& line) { return patterns().anyMatches(line); });
}

void MarkdownImporter::normalizeDepths(std::vector<BlockSpec>& blocks) {
  // The indents met so far, each with the depth it was given: an indent
  // seen before gets its depth again, a deeper one one level more.
  std::vector<std::pair<int, int>> open;  // (indent, depth), indents rising
  for (auto& block : blocks) {
    while (!open.empty() && open.back().first > block.indent) open.pop_back();
    if (open.empty()) {
      open.emplace_back(block.indent, 0);
    } else if (open.back().first < block.indent) {
      open.emplace_back(block.indent, open.back().second + 1);
    }
    block.indent = open.back().second;
  }
}

std::vector<BlockSpec> MarkdownImporter::splitLong(std::vector<BlockSpec> blocks) {
  std::vector<BlockSpec> out;
  out.reserve(blocks.size());
  for (auto& block : blocks) {
    std::size_t left = block.text.length();
    if (left <= kMaxBlockLength) {
      out.push_back(std::move(block));
      continue;
    }
    // One walk over the runs, each piece taking up to kMaxBlockLength
    // positions: cutting the rest again for every piece would copy a long
    // line once per piece. A piece ends early rather than split a surrogate
    // pair, and an unknown run right at a cut opens the next piece.
    std::vector<InlineRun> piece;
    std::size_t used = 0;
    const auto flush = [&] {
      // Not copyWith: that would copy the whole long text for every piece.
      out.push_back(BlockSpec{block.type, block.indent, BlockText::normalize(std::move(piece)), block.props});
      piece.clear();
      used = 0;
    };
    for (const auto& run : block.text.runs()) {
      const auto* text = std::get_if<TextRun>(&run);
      if (text == nullptr) {
        if (used == kMaxBlockLength && left > 0) flush();
        piece.push_back(run);
        used += runLength(run);
        left -= runLength(run);
        continue;
      }
      std::string_view rest = text->text();
      while (!rest.empty()) {
        const auto cut = Utf16::byteOffset(rest, kMaxBlockLength - used);
        if (cut == 0) {
          flush();
          continue;
        }
        const std::string_view part = rest.substr(0, cut);
        const auto length = Utf16::length(part);
        piece.push_back(text->withText(std::string(part)));
        used += length;
        left -= length;
        rest.remove_prefix(cut);
      }
    }
    if (!piece.empty()) flush();
  }
  return out;
}

std::vector<BlockSpec> MarkdownImporter::parse(const QString& input) {
  QString text = input;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  if (text.trimmed().isEmpty()) return {};
  QStringList lines = text.split(u'\n');
  while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  if (looksLikeMarkdown(lines)) {
    std::vector<BlockSpec> blocks = parseMarkdown(lines);
    normalizeDepths(blocks);
    return splitLong(std::move(blocks));
  }
  std::vector<BlockSpec> blocks;
  blocks.reserve(std::size_t(lines.size()));
  for (const auto& line : lines) {
    blocks.push_back(BlockSpec::forType(BlockType::paragraph, 0, BlockText::normalize(MarkdownInline::plainRuns(line))));
  }
  return splitLong(std::move(blocks));
}

}  // namespace vellumo
