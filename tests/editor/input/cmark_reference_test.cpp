// Markdown import against cmark-gfm (Debian's CommonMark converter) on the
// syntax both read: ATX headings, fenced code with an info string, task
// items, bold, italic, code spans, links, strike and nested lists. The
// corpus is the Markdown READMEs of the packages on this machine plus
// documents written here for nested lists and tasks.
//
// Where the two differ by our own rules, the record is left out of the
// comparison; the rules are kDifferences below, and each left-out record
// names its rule in the summary.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <QStandardPaths>

#include <iostream>
#include <map>
#include <set>
#include <memory>

#include "editor/input/markdown_importer.h"

namespace vellumo {
namespace {

// Our rules that cmark does not share.
const std::map<std::string, std::string> kDifferences = {
    {"lines", "one block per line: a paragraph, item or quote over several lines (soft breaks) is not one block"},
    {"fence", "a fence line has at most one word after the fence; indented code is no block of ours"},
    {"ours", "\"==\" highlights and \"<u>\" underlines; cmark reads them as text and HTML"},
    {"escapes", "a backslash escapes only \\ ` * _ [ ] ~ < > | = #"},
    {"html", "HTML, entities, images, autolinks, reference links and hard breaks are not ours"},
    {"code span", "a code span is one backtick each side, its content as typed"},
    {"heading", "a heading's text is kept as typed, closing \"#\"s and trailing blanks included"},
};

struct Node {
  QString name;
  QXmlStreamAttributes attributes;
  QString literal;
  std::vector<std::unique_ptr<Node>> children;
  int firstLine() const { return attributes.value("sourcepos").toString().section(':', 0, 0).toInt(); }
  int lastLine() const {
    return attributes.value("sourcepos").toString().section('-', 1, 1).section(':', 0, 0).toInt();
  }
};

std::unique_ptr<Node> readXml(const QByteArray& xml) {
  QXmlStreamReader reader(xml);
  std::vector<Node*> stack;
  std::unique_ptr<Node> root;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      auto node = std::make_unique<Node>();
      node->name = reader.name().toString();
      node->attributes = reader.attributes();
      Node* raw = node.get();
      if (stack.empty()) {
        root = std::move(node);
      } else {
        stack.back()->children.push_back(std::move(node));
      }
      stack.push_back(raw);
    } else if (reader.isCharacters() && !stack.empty()) {
      stack.back()->literal += reader.text();
    } else if (reader.isEndElement()) {
      stack.pop_back();
    }
  }
  return root;
}

// Runs as "text{marks|link}" pieces, adjacent equal styles merged.
struct Runs {
  std::vector<std::pair<std::string, std::string>> pieces;
  void add(const std::string& text, const std::string& style) {
    if (text.empty()) return;
    if (!pieces.empty() && pieces.back().second == style) {
      pieces.back().first += text;
    } else {
      pieces.emplace_back(text, style);
    }
  }
  std::string str() const {
    std::string out;
    for (const auto& [text, style] : pieces) out += "[" + text + "]{" + style + "}";
    return out;
  }
};

std::string styleOf(bool bold, bool italic, bool strike, bool code, const std::string& link) {
  std::string s;
  if (bold) s += "b";
  if (italic) s += "i";
  if (strike) s += "s";
  if (code) s += "c";
  if (!link.empty()) s += "|" + link;
  return s;
}

// cmark's inlines; false when they hold something that is not ours.
bool cmarkRuns(const Node& node, Runs& runs, bool bold, bool italic, bool strike, const std::string& link) {
  for (const auto& child : node.children) {
    const QString& name = child->name;
    if (name == "text") {
      runs.add(child->literal.toStdString(), styleOf(bold, italic, strike, false, link));
    } else if (name == "code") {
      runs.add(child->literal.toStdString(), styleOf(bold, italic, strike, true, link));
    } else if (name == "strong" || name == "emph" || name == "strikethrough") {
      if (!cmarkRuns(*child, runs, bold || name == "strong", italic || name == "emph", strike || name == "strikethrough",
                     link)) {
        return false;
      }
    } else if (name == "link") {
      const std::string target = child->attributes.value("destination").toString().toStdString();
      if (!TextRun::isValidLink(target)) return false;
      Runs label;  // our labels are not parsed further
      if (!cmarkRuns(*child, label, false, false, false, "")) return false;
      for (const auto& [text, style] : label.pieces) {
        if (!style.empty()) return false;
        runs.add(text, styleOf(bold, italic, strike, false, target));
      }
    } else {
      return false;  // html_inline, image, linebreak, softbreak
    }
  }
  return true;
}

Runs ourRuns(const BlockText& text) {
  Runs runs;
  for (const auto& run : text.runs()) {
    const auto& t = std::get<TextRun>(run);
    runs.add(t.text(), styleOf(t.hasMark(TextMark::bold), t.hasMark(TextMark::italic), t.hasMark(TextMark::strike),
                               t.hasMark(TextMark::code), t.link().value_or("")));
  }
  return runs;
}

struct Comparison {
  int compared = 0;
  std::map<std::string, int> leftOut;
  std::vector<std::string> mismatches;
};

class Document {
 public:
  Document(std::string name, QString text) : name_(std::move(name)), lines_(text.split('\n')) {}

  void compare(const Node& root, Comparison& result) const {
    for (const auto& node : root.children) block(*node, result);
  }

 private:
  QString line(int n) const { return n >= 1 && n <= lines_.size() ? lines_[n - 1] : QString(); }
  QString linesOf(int first, int last) const {
    QStringList out;
    for (int n = first; n <= last; ++n) out.append(line(n));
    return out.join('\n');
  }
  // Why a line is left out, if it is.
  std::optional<std::string> ruleFor(const QString& text) const {
    if (text.contains("==") || text.contains("<u>")) return "ours";
    if (text.contains('\\')) return "escapes";
    if (text.contains('&') || text.contains('<') || text.contains("][") || text.contains("![")) return "html";
    static const QRegularExpression spacedCode(QStringLiteral("``|` [^`]* `"));
    if (spacedCode.match(text).hasMatch()) return "code span";
    return std::nullopt;
  }
  bool inlineTextMatches(const Node& cmark, const BlockText& ours, const QString& source, const std::string& what,
                         Comparison& result) const {
    if (const auto rule = ruleFor(source)) {
      ++result.leftOut[*rule];
      return true;
    }
    Runs theirs;
    if (!cmarkRuns(cmark, theirs, false, false, false, "")) {
      ++result.leftOut["html"];
      return true;
    }
    int links = 0;
    for (const auto& piece : theirs.pieces) links += piece.second.find('|') != std::string::npos ? 1 : 0;
    if (links > source.count("](")) {  // a reference link, defined elsewhere
      ++result.leftOut["html"];
      return true;
    }
    ++result.compared;
    const std::string a = theirs.str();
    const std::string b = ourRuns(ours).str();
    if (a != b) {
      result.mismatches.push_back(name_ + ":" + std::to_string(cmark.firstLine()) + " " + what + "\n  cmark: " + a +
                                  "\n  ours:  " + b);
    }
    return a == b;
  }

  void block(const Node& node, Comparison& result) const {
    const int first = node.firstLine();
    const int last = node.lastLine();
    if (node.name == "heading") {
      if (!line(first).startsWith('#')) return;  // a setext heading
      if (line(first).endsWith('#') || line(first).endsWith(' ')) {
        ++result.leftOut["heading"];
        return;
      }
      const auto ours = MarkdownImporter::parse(line(first));
      const int level = std::min(node.attributes.value("level").toInt(), 3);
      const std::string type = "heading" + std::to_string(level);
      if (ours.size() != 1 || ours[0].type != type) {
        result.mismatches.push_back(name_ + ":" + std::to_string(first) + " heading is " +
                                    (ours.empty() ? "nothing" : ours[0].type));
        return;
      }
      inlineTextMatches(node, ours[0].text, line(first), "heading", result);
    } else if (node.name == "code_block") {
      const QString fence = line(first).trimmed();
      if (!fence.startsWith("```") && !fence.startsWith("~~~")) {
        ++result.leftOut["fence"];
        return;
      }
      const QString info = node.attributes.value("info").toString();
      if (info.contains(' ') || !line(first).startsWith(fence.left(3))) {
        ++result.leftOut["fence"];
        return;
      }
      const bool closed = last > first && line(last).trimmed().startsWith(fence.left(3));
      if (!closed) {
        ++result.leftOut["fence"];
        return;
      }
      ++result.compared;
      const auto ours = MarkdownImporter::parse(linesOf(first, last));
      QString literal = node.literal;
      if (literal.endsWith('\n')) literal.chop(1);
      const std::string expected = "code " + info.toStdString() + " " + literal.toStdString();
      const std::string got = ours.size() == 1 && ours[0].type == "code"
                                  ? "code " + ours[0].props.value("language", std::string()) + " " +
                                        (ours[0].text.runs().empty()
                                             ? std::string()
                                             : std::get<TextRun>(ours[0].text.runs().front()).text())
                                  : "not one code block";
      if (got != expected) result.mismatches.push_back(name_ + ":" + std::to_string(first) + " " + got);
    } else if (node.name == "paragraph") {
      if (first != last) {
        ++result.leftOut["lines"];
        return;
      }
      if (MarkdownImporter::looksLikeMarkdown({line(first)})) return;  // a lazy line cmark reads as text
      inlineTextMatches(node, MarkdownImporter::inlineText(line(first).trimmed()), line(first), "paragraph", result);
    } else if (node.name == "list") {
      list(node, result);
    } else if (node.name == "thematic_break") {
      ++result.compared;
      const auto ours = MarkdownImporter::parse(line(first));
      if (ours.size() != 1 || ours[0].type != "divider") {
        result.mismatches.push_back(name_ + ":" + std::to_string(first) + " divider");
      }
    }
  }

  struct Item {
    const Node* paragraph;
    int depth;
    std::string type;
  };
  // Items whose text is one line of their own; false when some item is not.
  static bool items(const Node& list, int depth, std::vector<Item>& out) {
    const bool ordered = list.attributes.value("type") == QStringLiteral("ordered");
    for (const auto& item : list.children) {
      if (item->children.empty() || item->children.front()->name != "paragraph") return false;
      const Node& paragraph = *item->children.front();
      if (paragraph.firstLine() != paragraph.lastLine() || paragraph.firstLine() != item->firstLine()) return false;
      std::string type = ordered ? "numbered" : "bulleted";
      if (item->name == "tasklist") {
        type = item->attributes.value("completed") == QStringLiteral("true") ? "todo checked" : "todo open";
      }
      out.push_back({&paragraph, depth, type});
      for (std::size_t k = 1; k < item->children.size(); ++k) {
        if (item->children[k]->name != "list" || !items(*item->children[k], depth + 1, out)) return false;
      }
    }
    return true;
  }

  void list(const Node& node, Comparison& result) const {
    std::vector<Item> theirs;
    if (!items(node, 0, theirs)) {
      ++result.leftOut["lines"];
      return;
    }
    const auto ours = MarkdownImporter::parse(linesOf(node.firstLine(), node.lastLine()));
    if (ours.size() != theirs.size()) {
      result.mismatches.push_back(name_ + ":" + std::to_string(node.firstLine()) + " list of " +
                                  std::to_string(theirs.size()) + " items gives " + std::to_string(ours.size()));
      return;
    }
    for (std::size_t i = 0; i < ours.size(); ++i) {
      std::string type = ours[i].type;
      if (type == "todo") type += ours[i].props.value("checked", false) ? " checked" : " open";
      const std::string where = name_ + ":" + std::to_string(theirs[i].paragraph->firstLine());
      if (type != theirs[i].type || ours[i].indent != theirs[i].depth) {
        result.mismatches.push_back(where + " item " + theirs[i].type + " at " + std::to_string(theirs[i].depth) +
                                    " is " + type + " at " + std::to_string(ours[i].indent));
        continue;
      }
      inlineTextMatches(*theirs[i].paragraph, ours[i].text, line(theirs[i].paragraph->firstLine()), "item", result);
    }
  }

  std::string name_;
  QStringList lines_;
};

QByteArray run(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForStarted()) return {};
  process.write(input);
  process.closeWriteChannel();
  process.waitForFinished(30000);
  return process.readAllStandardOutput();
}

std::vector<std::pair<std::string, QString>> corpus() {
  std::vector<std::pair<std::string, QString>> docs;
  std::set<QString> seen;
  const QDir doc("/usr/share/doc");
  for (const auto& package : doc.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    for (const auto& file : QDir(doc.filePath(package)).entryInfoList({"README*.md", "README*.md.gz"}, QDir::Files)) {
      const QString real = file.canonicalFilePath();
      if (real.isEmpty() || !seen.insert(real).second) continue;
      const QByteArray bytes = real.endsWith(".gz") ? run("gzip", {"-dc", real}) : [&] {
        QFile f(real);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
      }();
      if (!bytes.isEmpty()) docs.emplace_back((package + "/" + file.fileName()).toStdString(), QString::fromUtf8(bytes));
    }
  }
  // Written here: nested lists and tasks, which the READMEs rarely have.
  const char* ours[] = {
      "# Plan\n\n- [x] shipped **fast**\n- [ ] next\n  - [ ] sub *task*\n    - deeper `x`\n- back\n",
      "## Steps\n\n1. one\n2. two [link](https://example.com)\n   - under two\n3. three\n",
      "### Code\n\n```cpp\nint main() {\n  return 0;\n}\n```\n\n~~~\nraw ``` inside\n~~~\n",
      "- a\n  - b\n    - c\n      - d\n  - e\n- f\n",
      "* star\n+ plus\n- minus\n",
      "#### Four\n##### Five\n###### Six\n\n***\n\n- - -\n",
      "text with **bold**, *italic*, `code` and ~~strike~~\n\n**bold *both* bold**\n",
      "- [X] upper\n- [x] lower **b**\n- [ ] *open*\n",
  };
  int n = 0;
  for (const char* text : ours) docs.emplace_back("written-" + std::to_string(++n), QString::fromUtf8(text));
  return docs;
}

TEST(CmarkReference, ImportAgreesOnTheSharedSyntax) {
  if (QStandardPaths::findExecutable("cmark-gfm").isEmpty()) GTEST_FAIL() << "cmark-gfm is not installed";
  const auto docs = corpus();
  ASSERT_GE(docs.size(), 50U);
  Comparison result;
  for (const auto& [name, text] : docs) {
    const QByteArray xml = run("cmark-gfm", {"--sourcepos", "-e", "tasklist", "-e", "strikethrough", "-t", "xml"},
                               text.toUtf8());
    ASSERT_FALSE(xml.isEmpty()) << name;
    const auto root = readXml(xml);
    ASSERT_TRUE(root) << name;
    Document(name, text).compare(*root, result);
  }
  std::string summary = "compared " + std::to_string(result.compared);
  for (const auto& [rule, count] : result.leftOut) {
    ASSERT_TRUE(kDifferences.contains(rule)) << rule;
    summary += ", left out by rule \"" + rule + "\": " + std::to_string(count);
  }
  std::cout << summary << "\n";
  EXPECT_GT(result.compared, 500);
  for (const auto& mismatch : result.mismatches) ADD_FAILURE() << mismatch;
}

}  // namespace
}  // namespace vellumo
