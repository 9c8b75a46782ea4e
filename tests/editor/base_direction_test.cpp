// The page tells Qt its blocks are left to right only while it holds no
// right-to-left letter: a page loaded with one, a letter typed or pasted, and
// a later part of a long page appended with the document's signals quiet all
// give the choice back before Qt lays that text out, and the block is laid out
// right to left as Qt would have found.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <functional>
#include <string>
#include <vector>

#include "editor/document/base_direction.h"
#include "editor/document/block_node_factory.h"
#include "editor/document/editor_document.h"

namespace vellumo {
namespace {

EditorNode paragraph(int n, const std::string& text) {
  return BlockNodeFactory::nodeFor(QStringLiteral("n%1").arg(n), BlockContent{"paragraph", 0, BlockText({TextRun(text)})});
}

// The direction Qt laid each block out in.
std::vector<Qt::LayoutDirection> laidOut(QTextDocument& document) {
  document.setTextWidth(600);
  std::vector<Qt::LayoutDirection> out;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    document.documentLayout()->blockBoundingRect(block);
    out.push_back(block.layout()->textOption().textDirection());
  }
  return out;
}

TEST(BaseDirection, RightToLeftTextGivesQtTheChoiceBackBeforeItIsLaidOut) {
  constexpr auto L = Qt::LeftToRight;
  constexpr auto R = Qt::RightToLeft;
  struct Case {
    const char* name;
    std::vector<std::string> loaded;
    std::function<void(EditorDocument&)> change;
    bool leftToRightOnly;
    std::vector<Qt::LayoutDirection> directions;
  };
  const std::vector<Case> cases = {
      {"left to right only", {"one", "two ١٢٣ ،"}, [](EditorDocument&) {}, true, {L, L}},
      {"loaded with Arabic", {"one", "مرحبا"}, [](EditorDocument&) {}, false, {L, R}},
      {"Hebrew typed",
       {"one", "two"},
       [](EditorDocument& d) {
         QTextCursor cursor(d.document().lastBlock());
         cursor.insertText(QStringLiteral("שלום "));
       },
       false,
       {L, R}},
      {"a later part in Arabic",
       {"one"},
       [](EditorDocument& d) { d.append({paragraph(2, "two"), paragraph(3, "مرحبا")}, {}, false); },
       false,
       {L, L, R}},
      {"a later part left to right", {"one"}, [](EditorDocument& d) { d.append({paragraph(2, "two")}, {}, false); },
       true, {L, L}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorDocument document;
    std::vector<EditorNode> nodes;
    for (std::size_t i = 0; i < c.loaded.size(); ++i) nodes.push_back(paragraph(int(i), c.loaded[i]));
    document.load(nodes);
    laidOut(document.document());
    c.change(document);
    EXPECT_EQ(document.document().defaultTextOption().textDirection() == Qt::LeftToRight, c.leftToRightOnly);
    EXPECT_EQ(laidOut(document.document()), c.directions);
  }
}

TEST(BaseDirection, OnlyLettersWrittenRightToLeftCount) {
  const std::vector<std::pair<QString, bool>> rows = {
      {QStringLiteral("plain, digits 123 and a dash – é ß"), false},
      {QStringLiteral("Arabic-Indic digits ١٢٣ and an Arabic comma ،"), false},
      {QStringLiteral("embedding marks \u202B\u202E alone"), false},
      {QStringLiteral("Hebrew שלום"), true},
      {QStringLiteral("Arabic مرحبا"), true},
      {QString::fromUcs4(U"Old South Arabian \U00010A60"), true},
      {QString::fromUcs4(U"an emoji \U0001F600"), false},
  };
  for (const auto& [text, rightToLeft] : rows) {
    EXPECT_EQ(BaseDirection::hasRightToLeft(text), rightToLeft) << text.toStdString();
  }
}

}  // namespace
}  // namespace vellumo
