// The exported Markdown as another program reads it: cmark-gfm (Debian's
// CommonMark converter with the GitHub extensions) parses each page, and
// the tree it builds is compared with what the blocks mean: text survives
// with its escapes, marks become their elements, lists nest, fences hold.
#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include "export/block_markdown.h"
#include "export_fixtures.h"

namespace vellumo {
namespace {

using testing::block;
using testing::paragraph;
using testing::plain;

MarkdownRenderContext referenceContext() {
  return {[](std::string& out, const std::string& uid) { out += "[[" + uid + "]]"; },
          [](const std::string& id) -> std::optional<ExportedAttachment> {
            if (id != "pic") return std::nullopt;
            return ExportedAttachment{"a b.png", "../attachments/a b (1).png"};
          }};
}

// The tree cmark-gfm reads from `markdown`, as its XML.
QByteArray parseWithCmark(const std::string& markdown) {
  const testing::ToolRun run =
      testing::runTool("cmark-gfm", {"--extension", "strikethrough", "--extension", "tasklist", "--to", "xml"}, markdown);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return QByteArray::fromStdString(run.out);
}

// One element of the XML as a compact line: its name, the attributes that
// carry meaning (list kind and start, destinations, info strings, task
// state), then its text or its children in braces. Text nodes are their
// quoted text alone; a soft break is "~", a hard break "/".
QString shapeOf(QXmlStreamReader& xml) {
  const QString name = xml.name().toString();
  const QXmlStreamAttributes attributes = xml.attributes();
  QString shape = name;
  for (const char* key : {"type", "start", "destination", "info", "completed"}) {
    if (attributes.hasAttribute(key)) shape += QString("[%1]").arg(attributes.value(key));
  }
  QString inner;
  QString literal;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (!inner.isEmpty()) inner += ' ';
      inner += shapeOf(xml);
    } else if (xml.isCharacters()) {
      literal += xml.text();
    } else if (xml.isEndElement()) {
      break;
    }
  }
  if (name == "text") return '"' + literal + '"';
  if (name == "softbreak") return "~";
  if (name == "linebreak") return "/";
  // The layout whitespace of the XML lies between child elements only; a
  // leaf's characters are its text.
  if (!inner.isEmpty()) return shape + "{" + inner + "}";
  return literal.isEmpty() ? shape : shape + "{\"" + literal + "\"}";
}

// The shapes of the document's top-level blocks, one per line.
std::string documentShape(const std::vector<Block>& blocks) {
  QXmlStreamReader xml(parseWithCmark(BlockMarkdown::render(blocks, referenceContext())));
  QStringList lines;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QString("document")) {
      while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) lines << shapeOf(xml);
      }
    }
  }
  return lines.join('\n').toStdString();
}

TEST(MarkdownReference, EscapedTextComesOutAsTyped) {
  const std::vector<std::string> texts = {
      "1. not a list", "12) nor this", "# not a heading", "- not a bullet", "+ not a bullet", "> not a quote",
      "a*b*c and _d_ and **e**", "x==y==z", "~~not struck~~", "[not](a link) ![nor](an image) [[nor this]]",
      "<b>not html</b> <!-- nor this -->", "`not code`", "back\\slash \\* and \\", "a|b|c",
      "&copy; &amp; & &#35; &;", "***", "___", "Title\n=", "Line one\n- two\n3. three\n# four\n> five",
  };
  std::vector<Block> blocks;
  for (const std::string& text : texts) blocks.push_back(paragraph(text));
  // Every block must come back as a paragraph holding nothing but its
  // text and the hard breaks between its lines.
  std::string expected;
  for (const std::string& text : texts) {
    QString line = QString::fromStdString(text);
    line.replace("\n", "\" / \"");
    expected += (expected.empty() ? "" : "\n") + ("paragraph{\"" + line + "\"}").toStdString();
  }
  EXPECT_EQ(documentShape(blocks), expected);
}

TEST(MarkdownReference, MarksAndLinksBecomeTheirElements) {
  const BlockText text({TextRun("B", {TextMark::bold}), TextRun(" "), TextRun(" it ", {TextMark::italic}),
                        TextRun("S", {TextMark::strike}), TextRun(" "), TextRun("c`d", {TextMark::code}),
                        TextRun(" "), TextRun("`e", {TextMark::code}), TextRun(" "),
                        TextRun("L_1", {TextMark::bold}, {}, "https://example.com/a b(c)"), TextRun(" "),
                        MentionRun{"p1"}});
  EXPECT_EQ(documentShape({block("paragraph", text)}),
            "paragraph{strong{\"B\"} \"  \" emph{\"it\"} \" \" strikethrough{\"S\"} \" \" code{\"c`d\"} \" \" "
            "code{\"`e\"} \" \" link[https://example.com/a%20b%28c%29]{strong{\"L_1\"}} \" [[p1]]\"}");
}

TEST(MarkdownReference, ListsNestAsTheBlocksDo) {
  std::vector<Block> blocks = {
      block("bulleted", plain("A")),        block("numbered", plain("one"), 1),
      block("numbered", plain("two"), 1),   block("bulleted", plain("deep"), 2),
      block("todo", plain("task"), 1, {{"checked", true}}), block("bulleted", plain("B")),
      block("todo", plain("open")),         paragraph("between"),
  };
  for (int i = 1; i <= 10; ++i) blocks.push_back(block("numbered", plain("n" + std::to_string(i))));
  blocks.push_back(block("bulleted", plain("under ten"), 1));
  const std::string shape = documentShape(blocks);
  EXPECT_EQ(shape,
            "list[bullet]{"
            "item{paragraph{\"A\"} list[ordered][1]{item{paragraph{\"one\"}} item{paragraph{\"two\"} "
            "list[bullet]{item{paragraph{\"deep\"}}}}} list[bullet]{tasklist[true]{paragraph{\"task\"}}}} "
            "item{paragraph{\"B\"}} tasklist[false]{paragraph{\"open\"}}}\n"
            "paragraph{\"between\"}\n"
            "list[ordered][1]{item{paragraph{\"n1\"}} item{paragraph{\"n2\"}} item{paragraph{\"n3\"}} "
            "item{paragraph{\"n4\"}} item{paragraph{\"n5\"}} item{paragraph{\"n6\"}} item{paragraph{\"n7\"}} "
            "item{paragraph{\"n8\"}} item{paragraph{\"n9\"}} item{paragraph{\"n10\"} "
            "list[bullet]{item{paragraph{\"under ten\"}}}}}");
}

TEST(MarkdownReference, FencesHoldTheirCodeAtAnyDepth) {
  const std::string code = "```\nlet x = `y`;\n    indented *not em*\n````";
  const std::vector<Block> blocks = {
      block("code", plain(code), 0, {{"language", "js"}}),
      block("bulleted", plain("item")),
      block("code", plain("~~~\n<b>"), 1),
  };
  EXPECT_EQ(documentShape(blocks),
            "code_block[js]{\"" + code + "\n\"}\n"
            "list[bullet]{item{paragraph{\"item\"} code_block{\"~~~\n<b>\n\"}}}");
}

TEST(MarkdownReference, CalloutsTogglesImagesAndFiles) {
  const std::vector<Block> blocks = {
      block("callout", plain("Mind\nthe gap"), 0, {{"icon", "emoji:💡"}}),
      block("toggle", plain("More <info>")),
      paragraph("inside", 1),
      block("image", {}, 0, {{"att", "pic"}, {"alt", "A *b*"}}),
      block("file", {}, 0, {{"att", "pic"}}),
      block("heading2", plain("## Not twice")),
  };
  EXPECT_EQ(documentShape(blocks),
            "block_quote{paragraph{\"[!NOTE] 💡\" ~ \"Mind\" / \"the gap\"}}\n"
            "html_block{\"<details>\n<summary>More &lt;info&gt;</summary>\n\"}\n"
            "paragraph{\"inside\"}\n"
            "html_block{\"</details>\n\"}\n"
            "paragraph{image[../attachments/a%20b%20(1).png]{\"A *b*\"}}\n"
            "paragraph{link[../attachments/a%20b%20(1).png]{\"a b.png\"}}\n"
            "heading{\"## Not twice\"}");
}

}  // namespace
}  // namespace vellumo
