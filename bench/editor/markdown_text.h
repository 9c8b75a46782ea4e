// Markdown texts of the editor benchmarks: a document of every block kind
// and inline span, and one long line full of spans.
#pragma once

#include <QString>

namespace vellumo::bench {

// Headings, paragraphs with spans and links, nested lists, to-dos, quotes
// and code fences, repeated up to `length` characters.
inline QString markdownDocument(qsizetype length) {
  const QString section = QStringLiteral(
      "## Section heading with `code`\n\n"
      "A paragraph with **bold words**, *italic words*, ~~struck~~ and a [link](https://example.com/page) "
      "to read, then ordinary words that go on for a while before the line ends.\n\n"
      "- first item with `inline code`\n"
      "  - nested item with __bold__\n"
      "    - deeper item with _emphasis_ and ==highlight==\n"
      "- [x] finished task\n"
      "- [ ] open task with <u>underline</u>\n"
      "1. numbered one\n"
      "2. numbered two\n"
      "> a quoted line with an escaped \\* star\n\n"
      "```cpp\nint main() {\n  return 0;\n}\n```\n\n");
  QString text;
  text.reserve(length + section.size());
  while (text.size() < length) text += section;
  return text;
}

// One line of `spans` spans of the four kinds, padded with words to `length`.
inline QString spannedLine(qsizetype spans, qsizetype length) {
  const char* kinds[] = {"**ab**", "*ab*", "`ab`", "~~ab~~"};
  QString line;
  line.reserve(length + 16);
  for (qsizetype i = 0; i < spans; ++i) line += QString::fromLatin1(kinds[i % 4]) + QStringLiteral(" w ");
  while (line.size() < length) line += QStringLiteral("word ");
  line.truncate(length);
  return line;
}

}  // namespace vellumo::bench
