#include "export/block_markdown.h"

#include "model/blocks/inline_content.h"
#include "model/blocks/inline_run.h"
#include "export/block_tree.h"
#include "export/export_spaces.h"
#include "export/markdown_text.h"

namespace vellumo {
namespace {

bool isListItem(BlockType type) {
  return type == BlockType::bulleted || type == BlockType::numbered || type == BlockType::todo;
}

// The prop's text, or none when it is missing or not a text.
std::optional<std::string> textProp(const Block& block, const char* key) {
  if (!block.props.is_object()) return std::nullopt;
  const auto found = block.props.find(key);
  if (found == block.props.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// The line-start escape: a line that Markdown would read as a heading, a
// list item or a quote ("#", "-", "+", ">" after optional white space) gets
// a backslash before that sign; one that starts with digits followed by "."
// or ")" gets it after the digits, so "1." stays text; a lone "=" gets
// one too. Gives where the backslash goes, or npos for a line that needs
// none.
std::size_t lineStartEscapeAt(std::string_view line) {
  const std::size_t lead = ExportSpaces::leading(line);
  if (lead == line.size()) return std::string_view::npos;
  const char sign = line[lead];
  // A line of "=" alone under a text line would turn that line into a
  // heading; "==" pairs are escaped already, a lone "=" is not.
  const bool setextLine = sign == '=' && ExportSpaces::trim(line.substr(lead)) == "=";
  if (sign == '#' || sign == '-' || sign == '+' || sign == '>' || setextLine) return lead;
  std::size_t digitsEnd = lead;
  while (digitsEnd < line.size() && line[digitsEnd] >= '0' && line[digitsEnd] <= '9') ++digitsEnd;
  if (digitsEnd > lead && digitsEnd < line.size() && (line[digitsEnd] == '.' || line[digitsEnd] == ')')) return digitsEnd;
  return std::string_view::npos;
}

// The line with its line-start escape, appended to `out`.
void appendEscapedLineStart(std::string& out, std::string_view line) {
  const std::size_t at = lineStartEscapeAt(line);
  if (at == std::string_view::npos) {
    out += line;
    return;
  }
  out += line.substr(0, at);
  out += '\\';
  out += line.substr(at);
}

// Calls `each` with every line of `text` split at "\n" (an empty text is
// one empty line).
template <typename Each>
void forEachLine(std::string_view text, Each&& each) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      each(text.substr(start), true);
      return;
    }
    each(text.substr(start, end - start), false);
    start = end + 1;
  }
}

// The line prefix of the types written as their text behind a fixed sign.
std::string_view fixedPrefix(BlockType type) {
  switch (type.value()) {
    case BlockType::heading1: return "# ";
    case BlockType::heading2: return "## ";
    case BlockType::heading3: return "### ";
    case BlockType::bulleted: return "- ";
    default: return "";
  }
}

// A link destination may hold neither a blank nor an unmatched parenthesis;
// both parentheses are encoded, since an opening one alone (as in ".../a(b")
// leaves the destination unclosed and the whole link reads as text.
std::string linkTarget(std::string_view link) {
  std::string out;
  out.reserve(link.size());
  for (const char c : link) {
    if (c == ' ') out += "%20";
    else if (c == '(') out += "%28";
    else if (c == ')') out += "%29";
    else out += c;
  }
  return out;
}

// One run escaped (or as a code span) with its marks around the text
// between its edge blanks, appended to `out`: every text of an export goes
// through here, so nothing is built on the way but the escaped text.
void appendTextRun(std::string& out, const TextRun& run) {
  const std::string& text = run.text();
  // The marks, read once.
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool isCode = false;
  for (const TextMark mark : run.marks()) {
    switch (mark.value()) {
      case TextMark::bold: bold = true; break;
      case TextMark::italic: italic = true; break;
      case TextMark::underline: underline = true; break;
      case TextMark::strike: strike = true; break;
      case TextMark::code: isCode = true; break;
    }
  }
  // Escaping adds backslashes before signs only, never before or after a
  // blank, so the edge blanks of the escaped text are those of the text,
  // and the text between them is escaped straight into `out`.
  std::string code;
  if (isCode) {
    // A code span cannot escape its content: a backtick inside needs a
    // longer delimiter, and one at an edge a blank so that it does not
    // join the delimiter.
    const std::string_view delimiter = text.find('`') != std::string::npos ? "``" : "`";
    const std::string_view pad = !text.empty() && (text.front() == '`' || text.back() == '`') ? " " : "";
    code.reserve(text.size() + 2 * (delimiter.size() + pad.size()));
    code += delimiter;
    code += pad;
    code += text;
    code += pad;
    code += delimiter;
  }
  const std::string_view all = isCode ? std::string_view(code) : std::string_view(text);
  const std::size_t lead = ExportSpaces::leading(all);
  const std::size_t trail = ExportSpaces::trailing(all.substr(lead));
  const std::string_view core = all.substr(lead, all.size() - lead - trail);
  const auto writeCore = [&] {
    if (isCode) {
      out += core;
    } else {
      MarkdownText::appendEscaped(out, core);
    }
  };
  if (core.empty()) {
    out += all;
    return;
  }
  const bool highlight = run.highlight().has_value();
  // From the outside in: the link, bold, italic, underline, strike, then
  // the highlight closest to the text.
  out += all.substr(0, lead);
  if (run.link()) out += '[';
  if (bold) out += "**";
  if (italic) out += '*';
  if (underline) out += "<u>";
  if (strike) out += "~~";
  if (highlight) out += "==";
  writeCore();
  if (highlight) out += "==";
  if (strike) out += "~~";
  if (underline) out += "</u>";
  if (italic) out += '*';
  if (bold) out += "**";
  if (run.link()) {
    out += "](";
    out += linkTarget(*run.link());
    out += ')';
  }
  out += all.substr(all.size() - trail);
}

// The runs of `text` written one after the other into `out`: mentions
// through linkFor, unknown runs left out.
void appendRuns(std::string& out, const BlockText& text, const MarkdownRenderContext& context) {
  for (const InlineRun& run : text.runs()) {
    if (const auto* textRun = std::get_if<TextRun>(&run)) {
      appendTextRun(out, *textRun);
    } else if (const auto* mention = std::get_if<MentionRun>(&run)) {
      context.linkFor(out, mention->pageUid);
    }
  }
}

// `joined` with every line escaped where its start would read as a
// heading, list, quote or numbered item.
std::string withLineStartEscapes(std::string joined) {
  // Most texts are one line: that line is escaped where it stands.
  if (joined.find('\n') == std::string::npos) {
    const std::size_t at = lineStartEscapeAt(joined);
    if (at != std::string_view::npos) joined.insert(at, 1, '\\');
    return joined;
  }
  std::string out;
  out.reserve(joined.size() + 4);
  forEachLine(joined, [&](std::string_view line, bool last) {
    appendEscapedLineStart(out, line);
    if (!last) out += '\n';
  });
  return out;
}

class BodyWriter {
 public:
  explicit BodyWriter(const MarkdownRenderContext& context) : context_(context) {}

  void writeSiblings(const std::vector<BlockNode>& nodes, const std::string& indent) {
    const BlockNode* previous = nullptr;
    for (const BlockNode& node : nodes) {
      if (previous != nullptr && !tight(*previous, node)) out_ += '\n';
      writeBlock(node, indent);
      previous = &node;
    }
  }

  std::string take() {
    std::size_t end = out_.size();
    while (end > 0 && (out_[end - 1] == ' ' || out_[end - 1] == '\n' || out_[end - 1] == '\t' || out_[end - 1] == '\r')) {
      --end;
    }
    out_.resize(end);
    if (!out_.empty()) out_ += '\n';
    return std::move(out_);
  }

 private:
  // Items of one list follow each other without a blank line; a blank line
  // ends a list, so bulleted items and to-dos stay one list while a
  // numbered list beside a bulleted one is set off.
  static bool tight(const BlockNode& previous, const BlockNode& node) {
    const BlockType a = previous.type;
    const BlockType b = node.type;
    return isListItem(a) && isListItem(b) && ((a == BlockType::numbered) == (b == BlockType::numbered));
  }

  void writeLines(const std::string& indent, std::string_view prefix, std::string_view text,
                  std::optional<std::string_view> continuation = std::nullopt) {
    const std::string blanks(prefix.size(), ' ');
    const std::string_view next = continuation ? *continuation : std::string_view(blanks);
    bool first = true;
    forEachLine(text, [&](std::string_view line, bool last) {
      out_ += indent;
      out_ += first ? prefix : next;
      out_ += line;
      if (!last) out_ += "  ";  // a hard break keeps the line break inside the block
      out_ += '\n';
      first = false;
    });
  }

  // A block's text behind its prefix, as writeLines writes its inline
  // Markdown. A text of one line, nearly every one, is written straight
  // into the page with its line-start escape put in where it stands.
  void writeInline(const std::string& indent, std::string_view prefix, const BlockText& text,
                   std::optional<std::string_view> continuation = std::nullopt) {
    const std::size_t start = out_.size();
    out_ += indent;
    out_ += prefix;
    const std::size_t textStart = out_.size();
    appendRuns(out_, text, context_);
    if (out_.find('\n', textStart) == std::string::npos) {
      const std::size_t at = lineStartEscapeAt(std::string_view(out_).substr(textStart));
      if (at != std::string_view::npos) out_.insert(textStart + at, 1, '\\');
      out_ += '\n';
      return;
    }
    std::string joined = out_.substr(textStart);
    out_.resize(start);
    writeLines(indent, prefix, withLineStartEscapes(std::move(joined)), continuation);
  }

  void writeBlock(const BlockNode& node, const std::string& indent) {
    const Block& block = *node.block;
    const BlockType type = node.type;
    std::string childIndent = indent + "  ";
    switch (type.value()) {
      case BlockType::paragraph:
      case BlockType::heading1:
      case BlockType::heading2:
      case BlockType::heading3:
      case BlockType::bulleted:
        writeInline(indent, fixedPrefix(type), block.text);
        break;
      case BlockType::numbered: {
        const std::string prefix = std::to_string(node.listNumber.value_or(1)) + ". ";
        writeInline(indent, prefix, block.text);
        // Markdown nests a numbered item's content under its text, past
        // the number and its full stop.
        childIndent = indent + std::string(prefix.size(), ' ');
        break;
      }
      case BlockType::todo: {
        const bool checked = block.props.is_object() && block.props.contains("checked") &&
                             block.props["checked"].is_boolean() && block.props["checked"].get<bool>();
        writeInline(indent, checked ? "- [x] " : "- [ ] ", block.text);
        break;
      }
      case BlockType::toggle:
        writeToggle(node, indent);
        return;
      case BlockType::quote:
        writeInline(indent, "> ", block.text, "> ");
        break;
      case BlockType::callout:
        writeCallout(block, indent);
        break;
      case BlockType::code:
        writeCode(block, indent);
        break;
      case BlockType::divider:
        out_ += indent + "---\n";
        break;
      case BlockType::image:
        writeImage(block, indent);
        break;
      case BlockType::file:
        writeFile(block, indent);
        break;
      case BlockType::pageLink:
        if (const auto uid = block.linkedPageUid()) {
          out_ += indent;
          context_.linkFor(out_, *uid);
          out_ += '\n';
        }
        break;
      case BlockType::unsupported: {
        const std::string text = inlineOf(block);
        if (!text.empty()) writeLines(indent, "", text);
        break;
      }
    }
    if (!node.children.empty()) {
      if (!isListItem(type)) out_ += '\n';
      writeSiblings(node.children, childIndent);
    }
  }

  // A toggle comes out open: its children are written inside <details> at
  // the toggle's own indent, since HTML blocks do not nest Markdown indents.
  void writeToggle(const BlockNode& node, const std::string& indent) {
    out_ += indent + "<details>\n";
    out_ += indent + "<summary>" + MarkdownText::html(InlineContent::toPlainText(node.block->text)) + "</summary>\n";
    if (!node.children.empty()) {
      out_ += '\n';
      writeSiblings(node.children, indent);
    }
    out_ += '\n';
    out_ += indent + "</details>\n";
  }

  void writeCallout(const Block& block, const std::string& indent) {
    out_ += indent + "> [!NOTE]";
    if (const auto icon = textProp(block, "icon"); icon && !icon->empty()) {
      out_ += ' ';
      out_ += MarkdownText::calloutEmoji(*icon);
    }
    out_ += '\n';
    const std::string text = inlineOf(block);
    if (!text.empty()) writeLines(indent, "> ", text, "> ");
  }

  void writeCode(const Block& block, const std::string& indent) {
    const std::string code = InlineContent::toPlainText(block.text);
    const std::string fence = MarkdownText::codeFence(code);
    const std::string language = ExportSpaces::trim(textProp(block, "language").value_or(""));
    out_ += indent + fence + language + "\n";
    forEachLine(code, [&](std::string_view line, bool) {
      out_ += indent;
      out_ += line;
      out_ += '\n';
    });
    out_ += indent + fence + "\n";
  }

  std::optional<ExportedAttachment> attachmentOf(const Block& block) const {
    const auto id = textProp(block, "att");
    if (!id) return std::nullopt;
    return context_.attachmentFor(*id);
  }

  void writeImage(const Block& block, const std::string& indent) {
    const auto attachment = attachmentOf(block);
    out_ += indent + "![" + MarkdownText::escape(textProp(block, "alt").value_or("")) + "](" +
            (attachment ? MarkdownText::encodePath(attachment->path) : std::string()) + ")\n";
    if (!block.props.is_object()) return;
    const auto caption = block.props.find("caption");
    if (caption == block.props.end() || !caption->is_array() || caption->empty()) return;
    out_ += '\n';
    writeLines(indent, "", BlockMarkdown::inlineText(BlockText::fromJson(*caption), context_));
  }

  void writeFile(const Block& block, const std::string& indent) {
    const auto attachment = attachmentOf(block);
    if (!attachment) return;
    out_ += indent + "[" + MarkdownText::escape(attachment->name) + "](" + MarkdownText::encodePath(attachment->path) +
            ")\n";
  }

  std::string inlineOf(const Block& block) const { return BlockMarkdown::inlineText(block.text, context_); }

  const MarkdownRenderContext& context_;
  std::string out_;
};

}  // namespace

std::string BlockMarkdown::render(const std::vector<Block>& blocks, const MarkdownRenderContext& context) {
  const std::vector<BlockNode> roots = BlockTree::build(blocks);
  BodyWriter writer(context);
  writer.writeSiblings(roots, "");
  return writer.take();
}

std::string BlockMarkdown::inlineText(const BlockText& text, const MarkdownRenderContext& context) {
  std::string joined;
  appendRuns(joined, text, context);
  return withLineStartEscapes(std::move(joined));
}

std::string BlockMarkdown::textRun(const TextRun& run) {
  std::string out;
  appendTextRun(out, run);
  return out;
}

}  // namespace vellumo
