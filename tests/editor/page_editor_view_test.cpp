// The page editor view over a real controller: typing reaches the engine,
// the key table and read mode, clicks on to-do boxes, toggle chevrons and
// mentions, the stylesheet's rebuilds, the placeholder and the spoken text.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTextLayout>
#include <QScrollBar>
#include <QTest>
#include <QThread>

#include "editor/document/attributed_text.h"
#include "editor/document/block_geometry.h"
#include "editor/document/run_looks.h"
#include "model/blocks/inline_content.h"
#include "editor/ui/block_decorations.h"
#include "editor/ui/editor_viewport.h"
#include "editor/ui/layout_pacer.h"
#include "editor/ui/embed_caret.h"
#include "editor/ui/page_editor_view.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "store/sort_key/sort_key.h"
#include "editor_fixture.h"
#include "view_fixture.h"

namespace vellumo {
namespace {

using testing::ManualClock;
using testing::storedBlock;

Block withRuns(Block block, const char* runsJson) {
  block.text = BlockText::fromJson(nlohmann::ordered_json::parse(runsJson));
  return block;
}

// The format a block's layout draws `length` positions from `offset` in:
// its layout formats that cover them merged in order (a later one wins),
// as Qt resolves them. Fails when a format covers only part of them.
QTextCharFormat laidOutFormat(const QTextBlock& block, int offset, int length) {
  QTextCharFormat merged;
  for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
    const int end = range.start + range.length;
    if (end <= offset || range.start >= offset + length) continue;
    EXPECT_TRUE(range.start <= offset && end >= offset + length)
        << "a format covers " << range.start << ".." << end << ", part of " << offset << ".." << offset + length;
    merged.merge(range.format);
  }
  return merged;
}

const std::string kAlpha(32, 'a');
const std::string kGone(32, 'd');
const std::string kBlank(32, 'e');

class PageEditorViewTest : public ::testing::Test {
 protected:
  void open(std::vector<Block> blocks, PageEditorConfig config = {},
            std::optional<std::string> readingPosition = std::nullopt) {
    view.reset();
    controller = std::make_unique<EditorController>("page", host, clock);
    controller->load(std::move(blocks), std::move(readingPosition));
    subscription = controller->changes().subscribe([this](const BlockChangeBatch& batch) { batches.push_back(batch); });
    PageEditorCallbacks callbacks;
    callbacks.titleOf = [](const std::string& uid) -> std::optional<std::string> {
      if (uid == kAlpha) return "Alpha";
      if (uid == kBlank) return "";
      return std::nullopt;
    };
    callbacks.openPage = [this](const std::string& uid, bool newTab) { opened.emplace_back(uid, newTab); };
    callbacks.openUrl = [this](const QUrl& url) { urls.push_back(url.toString().toStdString()); };
    callbacks.inlineMenuKey = [this](int key) {
      menuKeys.push_back(key);
      return menuTakesKeys;
    };
    view = testing::shownView(*controller, config, std::move(callbacks));
  }
  QTextBlock blockAt(int index) const { return controller->document().blockAt(index); }
  void placeCaret(int block, int offset) { testing::placeCaretIn(*view, blockAt(block), offset); }
  QPoint toViewport(const QPointF& documentPoint) const {
    return (documentPoint - QPointF(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()))
        .toPoint();
  }
  void click(const QPointF& documentPoint, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, toViewport(documentPoint));
  }
  std::vector<std::string> upsertedTexts() const {
    std::vector<std::string> out;
    for (const auto& batch : batches) {
      for (const auto& change : batch.changes) {
        if (const auto* upsert = std::get_if<BlockUpsert>(&change)) out.push_back(upsert->draft.text.toJsonText());
      }
    }
    return out;
  }

  ManualClock clock;
  testing::ManualTimerSource timers{clock};
  EditorHost host;  // what open gives the controller
  std::unique_ptr<EditorController> controller;
  std::unique_ptr<PageEditorView> view;
  ChangeStream<BlockChangeBatch>::Subscription subscription;
  std::vector<BlockChangeBatch> batches;
  std::vector<std::pair<std::string, bool>> opened;
  std::vector<std::string> urls;
  std::vector<int> menuKeys;
  bool menuTakesKeys = true;
};

TEST_F(PageEditorViewTest, TypingAndTheKeyTableGoThroughTheController) {
  open({storedBlock("b1", "a0", "paragraph", "Hello"), storedBlock("b2", "a1", "bulleted", "Item")});
  EXPECT_EQ(view->objectName(), "editor-edit");
  placeCaret(0, 5);
  QTest::keyClicks(view.get(), " world");
  ASSERT_FALSE(upsertedTexts().empty());
  EXPECT_EQ(upsertedTexts().back(), R"([{"t":"Hello world"}])");

  placeCaret(1, 0);
  QTest::keyClick(view.get(), Qt::Key_Tab);
  EXPECT_EQ(DocumentNodes::depthOf(blockAt(1)), 1);
  // The block moved right by one indent step with it.
  EXPECT_EQ(blockAt(1).blockFormat().leftMargin(),
            BlockGeometry::kPagePadding + BlockGeometry::kIndentStep + BlockGeometry::kMarkerWidth);
  QTest::keyClick(view.get(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(DocumentNodes::depthOf(blockAt(1)), 0);

  // Ctrl+Z is the controller's undo: the outdent, then the indent.
  QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(DocumentNodes::depthOf(blockAt(1)), 1);
  QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(DocumentNodes::depthOf(blockAt(1)), 0);

  QTextCursor word(blockAt(0));
  word.setPosition(blockAt(0).position() + 6);
  word.setPosition(blockAt(0).position() + 11, QTextCursor::KeepAnchor);
  view->setTextCursor(word);
  QTest::keyClick(view.get(), Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(controller->formatState().marks.contains(TextMark::bold));
}

TEST_F(PageEditorViewTest, AMarkSwitchedOnAtTheCaretStylesOnlyTheWordsTypedUntilItIsSwitchedOff) {
  struct Case {
    TextMark mark;
    int key;  // the key table's key, 0 for a mark only the menus and the toolbar switch
  };
  const std::vector<Case> cases = {{TextMark::bold, Qt::Key_B},
                                   {TextMark::italic, Qt::Key_I},
                                   {TextMark::underline, Qt::Key_U},
                                   {TextMark::strike, 0},
                                   {TextMark::code, 0}};
  for (const Case& c : cases) {
    const std::string name(c.mark.name());
    SCOPED_TRACE(name);
    open({storedBlock("b1", "a0", "paragraph", "Start")});
    placeCaret(0, 5);
    const auto toggle = [&] {
      if (c.key != 0) {
        QTest::keyClick(view.get(), c.key, Qt::ControlModifier);
      } else {
        controller->handleIntent(ToggleMarkIntent{c.mark});
      }
    };
    toggle();
    EXPECT_TRUE(controller->formatState().marks.contains(c.mark));
    QTest::keyClicks(view.get(), " on");
    toggle();
    EXPECT_FALSE(controller->formatState().marks.contains(c.mark));
    QTest::keyClicks(view.get(), " off");
    ASSERT_FALSE(upsertedTexts().empty());
    EXPECT_EQ(upsertedTexts().back(), R"([{"t":"Start"},{"t":" on","m":[")" + name + R"("]},{"t":" off"}])");
  }
}

// The kit's popups have no meta-object of their own: found by dynamic_cast.
std::vector<kits::TyMenuPopup*> popupsOf(QWidget& window) {
  std::vector<kits::TyMenuPopup*> popups;
  for (QWidget* child : window.findChildren<QWidget*>()) {
    auto* popup = dynamic_cast<kits::TyMenuPopup*>(child);
    if (popup != nullptr && !popup->isClosed()) popups.push_back(popup);
  }
  return popups;
}

kits::TyMenuPopup* openMenuOf(QWidget& window) {
  const std::vector<kits::TyMenuPopup*> popups = popupsOf(window);
  return popups.empty() ? nullptr : popups.front();
}

// "label" for an active row, "(label)" for a disabled one, "-" for a divider.
std::vector<std::string> rowsOf(const kits::TyMenuPopup& menu) {
  std::vector<std::string> rows;
  for (int i = 0; i < menu.rowCount(); ++i) {
    const kits::TyMenuRow* row = menu.row(i);
    if (row->isDivider()) {
      rows.emplace_back("-");
    } else {
      const std::string label = row->label().toStdString();
      rows.push_back(row->isSelectable() ? label : "(" + label + ")");
    }
  }
  return rows;
}

TEST_F(PageEditorViewTest, TheContextMenuIsTheKitsWithTheEditingCommandsOfTheMoment) {
  const auto rightClick = [this](QPoint at) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
  };
  const auto closeMenus = [this] {
    for (auto* popup : popupsOf(*view)) popup->closeMenu();
    QCoreApplication::processEvents();
  };
  open({storedBlock("b1", "a0", "paragraph", "Hello"), storedBlock("b2", "a1", "paragraph", "World")});
  placeCaret(0, 5);
  rightClick(QPoint(40, 10));
  kits::TyMenuPopup* menu = openMenuOf(*view);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(rowsOf(*menu), (std::vector<std::string>{"(Undo)", "(Redo)", "-", "(Cut)", "(Copy)", "Paste", "-",
                                                     "Select All"}));
  // Not the text field's own menu besides it.
  for (auto* stock : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<QMenu*>(stock), nullptr);
  menu->activate(7);
  EXPECT_EQ(view->textCursor().selectedText(), QString("Hello") + QChar(0x2029) + "World");
  closeMenus();

  // Over a selection after an edit; Shift+F10 opens the same menu.
  placeCaret(0, 5);
  QTest::keyClick(view.get(), Qt::Key_X);
  view->selectAll();
  QTest::keyClick(view.get(), Qt::Key_F10, Qt::ShiftModifier);
  menu = openMenuOf(*view);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(rowsOf(*menu),
            (std::vector<std::string>{"Undo", "(Redo)", "-", "Cut", "Copy", "Paste", "-", "Select All"}));
  menu->activate(0);
  EXPECT_EQ(controller->document().blockAt(0).text(), "Hello");
  closeMenus();

  // A page that is only read offers copying.
  PageEditorConfig reading;
  reading.readOnly = true;
  open({storedBlock("b1", "a0", "paragraph", "Hello")}, reading);
  rightClick(QPoint(40, 10));
  menu = openMenuOf(*view);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(rowsOf(*menu), (std::vector<std::string>{"(Copy)", "Select All"}));
  closeMenus();
}

TEST_F(PageEditorViewTest, APageOpensWithTheBlockItWasLeftAtOnTop) {
  const auto keys = SortKey::spread(80);
  std::vector<Block> page;
  for (int i = 0; i < 80; ++i) {
    page.push_back(storedBlock("b" + std::to_string(i), keys[std::size_t(i)], "paragraph", "Paragraph " + std::to_string(i)));
  }
  struct Case {
    const char* name;
    std::optional<std::string> left;
    std::string firstShown;
  };
  const std::vector<Case> cases = {
      {"far down the page", "b50", "b50"},
      // On the first screen: shown on top all the same, as it was left.
      {"near the top", "b3", "b3"},
      {"at its first block, the page's top", "b0", "b0"},
      {"a block deleted since", "gone", "b0"},
      {"never left anywhere", std::nullopt, "b0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(page, {}, c.left);
    QCoreApplication::processEvents();
    EXPECT_EQ(EditorViewport::firstVisibleBlockUid(*view), c.firstShown);
    if (c.firstShown == "b0") {
      EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->minimum());
    }
  }
}

TEST_F(PageEditorViewTest, KeysAndInputMethodsLandAtOnceOnAHalfBuiltPageAndKeepTheirUndoStepAsTheRestComes) {
  constexpr int kBlocks = 700;
  const auto keys = SortKey::spread(kBlocks);
  std::vector<Block> page;
  for (int i = 0; i < kBlocks; ++i) {
    page.push_back(storedBlock("b" + std::to_string(100000 + i), keys[std::size_t(i)], "paragraph",
                               "Line " + std::to_string(i)));
  }
  struct Case {
    const char* name;
    std::function<void(QWidget&)> input;
    bool edits;
  };
  // Only a key that goes to the end of the page waits for the rest.
  const Case cases[] = {
      {"a typed letter", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_X); }, true},
      {"an input method's text", [](QWidget& w) {
         QInputMethodEvent commit;
         commit.setCommitString(QStringLiteral("é"));
         QCoreApplication::sendEvent(&w, &commit);
       }, true},
      {"Ctrl+End", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_End, Qt::ControlModifier); }, false},
      {"Ctrl+End on the keypad",
       [](QWidget& w) { QTest::keyClick(&w, Qt::Key_End, Qt::ControlModifier | Qt::KeypadModifier); }, false},
  };
  host.timers = &timers;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    open(page);
    ASSERT_FALSE(controller->isComplete());
    placeCaret(2, 6);
    row.input(*view);
    EXPECT_EQ(controller->isComplete(), !row.edits);
    if (row.edits) {
      EXPECT_NE(blockAt(2).text(), "Line 2");
      EXPECT_TRUE(controller->document().canUndo());
      for (int turn = 0; turn < 100 && !controller->isComplete(); ++turn) timers.advance(EditorController::kPartDelay);
    }
    EXPECT_TRUE(controller->isComplete());
    EXPECT_EQ(controller->document().nodeCount(), kBlocks);
    EXPECT_EQ(timers.pendingCount(), 0u);
    // The parts appended are no step of their own: undo takes back the input.
    if (row.edits) {
      EXPECT_NE(blockAt(2).text(), "Line 2");
      QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
      EXPECT_EQ(blockAt(2).text(), "Line 2");
      EXPECT_EQ(controller->document().nodeCount(), kBlocks);
      EXPECT_FALSE(controller->document().canUndo());
    } else {
      EXPECT_EQ(view->textCursor().blockNumber(), kBlocks - 1);
    }
  }
}

TEST_F(PageEditorViewTest, ReadModeEditsNothingAndSwitchesBack) {
  open({storedBlock("b1", "a0", "paragraph", "Hello"), storedBlock("b2", "a1", "todo", "Task")},
       PageEditorConfig{.readOnly = true});
  EXPECT_EQ(view->objectName(), "editor-read");
  placeCaret(0, 5);
  QTest::keyClicks(view.get(), "xyz");
  for (auto [key, modifiers] : std::vector<std::pair<int, Qt::KeyboardModifiers>>{
           {Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_B, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier},
           {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_Backspace, Qt::NoModifier}}) {
    QTest::keyClick(view.get(), Qt::Key(key), modifiers);
  }
  click(BlockDecorations::checkArea(blockAt(1), 20).center());
  EXPECT_TRUE(batches.empty());
  EXPECT_EQ(blockAt(0).text(), "Hello");
  EXPECT_FALSE(blockAt(1).blockFormat().boolProperty(NodeFormat::kComplete));

  view->setConfig(PageEditorConfig{.readOnly = false});
  EXPECT_EQ(view->objectName(), "editor-edit");
  placeCaret(0, 5);
  QTest::keyClicks(view.get(), "!");
  EXPECT_EQ(blockAt(0).text(), "Hello!");
}

TEST_F(PageEditorViewTest, InlineQueryKeysGoToTheMenuFirst) {
  open({storedBlock("b1", "a0", "paragraph", "Hello")});
  placeCaret(0, 5);
  // A query no menu of the view answers (an empty page-link query offers no rows).
  controller->setActiveQuery(InlineQuery{.kind = InlineQuery::Kind::mention});
  QTest::keyClick(view.get(), Qt::Key_Down);
  QTest::keyClick(view.get(), Qt::Key_Return);
  EXPECT_EQ(menuKeys, (std::vector<int>{Qt::Key_Down, Qt::Key_Return}));
  EXPECT_EQ(blockAt(0).text(), "Hello");  // Enter did not split the block
  EXPECT_EQ(controller->document().nodeCount(), 1);

  menuTakesKeys = false;
  QTest::keyClick(view.get(), Qt::Key_Return);
  EXPECT_EQ(controller->document().nodeCount(), 2);  // not taken: the text field splits

  QTest::keyClick(view.get(), Qt::Key_Escape);
  EXPECT_FALSE(controller->activeQuery());
}

TEST_F(PageEditorViewTest, ClickingTheCheckAreaTogglesATodoAndItsTextStaysInTheMiddle) {
  open({storedBlock("p0", "a0", "paragraph", "Before"), storedBlock("t1", "a1", "todo", "Buy milk"),
        storedBlock("p1", "a2", "paragraph", "After")});
  const QTextBlock todo = blockAt(1);
  const QRectF area = BlockDecorations::checkArea(todo, 20);
  EXPECT_EQ(area.height(), BlockGeometry::kCheckArea);
  // The block makes room for the whole area, with the text line in its
  // middle: the area stays clear of the lines above and below.
  EXPECT_GE(area.top(), BlockDecorations::firstLine(blockAt(0)).bottom());
  EXPECT_LE(area.bottom(), BlockDecorations::firstLine(blockAt(2)).top());
  EXPECT_NEAR(BlockDecorations::firstLine(todo).center().y(), area.center().y(), 0.5);
  const auto complete = [&] { return blockAt(1).blockFormat().boolProperty(NodeFormat::kComplete); };
  click(area.center());
  EXPECT_TRUE(complete());
  click(QPointF(area.left() + 2, area.bottom() - 2));
  EXPECT_FALSE(complete());
  // The second press of a double click comes as a double-click event: it
  // toggles again instead of selecting a word.
  click(area.center());
  QMouseEvent second(QEvent::MouseButtonDblClick, toViewport(area.center()), view->viewport()->mapToGlobal(toViewport(area.center())),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view->viewport(), &second);
  EXPECT_FALSE(complete());
  // A click on the text only places the caret.
  click(BlockDecorations::firstLine(todo).center());
  EXPECT_FALSE(complete());
  EXPECT_EQ(view->textCursor().block().blockNumber(), 1);
}

TEST_F(PageEditorViewTest, CollapsingAToggleHidesItsChildrenAndMovesTheCaretOut) {
  open({storedBlock("g1", "a0", "toggle", "Details"), storedBlock("c1", "a1", "paragraph", "Child", 1),
        storedBlock("c2", "a2", "paragraph", "Grandchild", 2), storedBlock("n1", "a3", "paragraph", "Next")});
  placeCaret(2, 3);
  click(BlockDecorations::chevronRect(blockAt(0)).center());
  EXPECT_FALSE(blockAt(1).isVisible());
  EXPECT_FALSE(blockAt(2).isVisible());
  EXPECT_TRUE(blockAt(3).isVisible());
  EXPECT_TRUE(view->textCursor().block().isVisible());
  // Typing lands in a visible block.
  QTest::keyClicks(view.get(), "x");
  EXPECT_TRUE(view->textCursor().block().isVisible());
  EXPECT_EQ(blockAt(2).text(), "Grandchild");

  click(BlockDecorations::chevronRect(blockAt(0)).center());
  EXPECT_TRUE(blockAt(1).isVisible());
  EXPECT_TRUE(blockAt(2).isVisible());
}

TEST_F(PageEditorViewTest, MentionsOpenOnTheChipButNotAtItsEdge) {
  open({withRuns(storedBlock("m1", "a0", "paragraph", ""),
                 (R"([{"t":"See "},{"p":")" + kAlpha + R"("},{"t":" now"}])").c_str())});
  const QTextBlock block = blockAt(0);
  const QTextLine line = block.layout()->lineAt(0);
  const QPointF origin = block.layout()->position();
  const qreal left = line.cursorToX(4) + origin.x();
  const qreal right = line.cursorToX(5) + origin.x();
  const qreal middle = origin.y() + line.y() + line.height() / 2;
  ASSERT_GT(right - left, 20);
  click(QPointF(left + 1.5, middle));
  EXPECT_TRUE(opened.empty());
  click(QPointF((left + right) / 2, middle));
  click(QPointF((left + right) / 2, middle), Qt::ControlModifier);
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, bool>>{{kAlpha, false}, {kAlpha, true}}));
}

TEST_F(PageEditorViewTest, LinksOpenOnAPrimaryClickWhileEditingAndOnAClickWhenReading) {
  const std::string pageLink = "vellumo://page/" + kAlpha;
  const struct {
    bool readOnly;
    Qt::KeyboardModifiers modifiers;
    std::string link;
    std::vector<std::string> urls;
    std::vector<std::pair<std::string, bool>> pages;
    bool caretMoved;
  } cases[] = {
      {false, Qt::NoModifier, "https://example.com/a", {}, {}, true},
      {false, Qt::ControlModifier, "https://example.com/a", {"https://example.com/a"}, {}, false},
      {true, Qt::NoModifier, "mailto:ann@example.com", {"mailto:ann@example.com"}, {}, false},
      {false, Qt::ControlModifier, pageLink, {}, {{kAlpha, false}}, false},
      {true, Qt::ControlModifier, pageLink, {}, {{kAlpha, true}}, false},
  };
  for (const auto& c : cases) {
    urls.clear();
    opened.clear();
    open({withRuns(storedBlock("l1", "a0", "paragraph", ""),
                   (R"([{"t":"Go "},{"t":"there","l":")" + c.link + R"("},{"t":" now"}])").c_str())},
         PageEditorConfig{.readOnly = c.readOnly});
    placeCaret(0, 0);
    const QTextBlock block = blockAt(0);
    const QTextLine line = block.layout()->lineAt(0);
    const QPointF origin = block.layout()->position();
    click(QPointF(origin.x() + (line.cursorToX(4) + line.cursorToX(6)) / 2, origin.y() + line.y() + line.height() / 2),
          c.modifiers);
    EXPECT_EQ(urls, c.urls) << c.link;
    EXPECT_EQ(opened, c.pages) << c.link;
    if (!c.readOnly) {
      EXPECT_EQ(view->textCursor().position() != block.position(), c.caretMoved) << c.link;
    }
  }
}

TEST_F(PageEditorViewTest, StylesheetIsBuiltOnlyForANewKey) {
  open({storedBlock("h1", "a0", "heading1", "Title"), storedBlock("p1", "a1", "paragraph", "Body")});
  const auto headingSize = [&] { return laidOutFormat(blockAt(0), 0, 5).font().pixelSize(); };
  EXPECT_EQ(headingSize(), 24);
  const int builds = view->stylesheetBuilds();
  view->setConfig(view->config());
  view->setTheme(view->stylesheet().key().theme, false, kits::FwFontFamily::notoSans);
  EXPECT_EQ(view->stylesheetBuilds(), builds);
  PageEditorConfig larger = view->config();
  larger.textScale = 1.25;
  view->setConfig(larger);
  EXPECT_EQ(view->stylesheetBuilds(), builds + 1);
  EXPECT_EQ(headingSize(), 30);
  view->setTheme(kits::FwTheme::defaultDark(), true, kits::FwFontFamily::notoSans);
  EXPECT_EQ(view->stylesheetBuilds(), builds + 2);
  EXPECT_EQ(view->palette().color(QPalette::Text), kits::FwTheme::defaultDark().cursor.toQColor());
  // The style lives in the layout only: nothing of it was saved or undoable.
  EXPECT_TRUE(batches.empty());
  EXPECT_FALSE(controller->document().canUndo());
}

// The styler makes each format once per stored format and block look: every
// run of every kind of block is still laid out exactly in the stylesheet's
// format for it, before and after a theme switch, also where two blocks
// share a stored format but not a look (a done and an open to-do).
TEST_F(PageEditorViewTest, EveryRunIsLaidOutInTheStylesheetsFormatForItsBlock) {
  const char* runs = R"([{"t":"plain "},{"t":"bold","m":["bold"]},{"t":" code","m":["italics","code"]},)"
                     R"({"t":" marked","m":["hl:yellow"]},{"t":" link","l":"https://example.com"},{"t":" end"}])";
  const struct {
    const char* type;
    const char* props;
  } rows[] = {
      {"paragraph", "{}"}, {"heading1", "{}"}, {"heading2", "{}"}, {"heading3", "{}"},
      {"quote", "{}"},     {"code", "{}"},     {"callout", "{}"},  {"bulleted", "{}"},
      {"numbered", "{}"},  {"todo", R"({"checked":true})"},       {"todo", R"({"checked":false})"},
      {"toggle", "{}"},
  };
  std::vector<Block> blocks;
  for (const auto& row : rows) {
    const std::string uid = "b" + std::to_string(blocks.size());
    blocks.push_back(withRuns(storedBlock(uid, "a" + std::to_string(10 + blocks.size()), row.type, "", 0, row.props), runs));
  }
  open(blocks);
  const auto expectSheetFormats = [&](const char* when) {
    const PageStylesheet& sheet = view->stylesheet();
    for (int i = 0; i < int(std::size(rows)); ++i) {
      const QTextBlock block = blockAt(i);
      SCOPED_TRACE(std::string(when) + ": " + rows[i].type + " " + rows[i].props);
      const BlockStyle style = sheet.blockStyle(block);
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        EXPECT_EQ(laidOutFormat(block, fragment.position() - block.position(), fragment.length()),
                  sheet.runFormat(fragment.charFormat(), style))
            << fragment.text().toStdString();
      }
    }
  };
  expectSheetFormats("light");
  // The done to-do is struck through, the open one is not.
  EXPECT_TRUE(laidOutFormat(blockAt(9), 0, 1).fontStrikeOut());
  EXPECT_FALSE(laidOutFormat(blockAt(10), 0, 1).fontStrikeOut());
  view->setTheme(kits::FwTheme::defaultDark(), true, kits::FwFontFamily::notoSans);
  expectSheetFormats("dark");
  EXPECT_TRUE(batches.empty());
}

// What the layout draws a run with: the properties that show of its
// document format with the block's layout formats over it.
struct Drawn {
  QFont font;
  QColor text;
  QBrush background;
  bool underline = false;
  bool strike = false;
  QColor lines;  // of the underline and the strike-through

  static Drawn of(const QTextCharFormat& format) {
    const QColor text = format.foreground().color();
    return {format.font(), text, format.background(), format.fontUnderline(), format.fontStrikeOut(),
            format.underlineColor().isValid() ? format.underlineColor() : text};
  }
  friend bool operator==(const Drawn&, const Drawn&) = default;
};

// A block of hundreds of marked runs looks, run by run, as the stylesheet
// makes each run look in a short block, also after a theme switch, a mark
// taken off one run, a character typed into another, and undo and redo of
// the paste; it is laid out with no layout format while nothing changed
// since it was written, and saves exactly the runs pasted.
TEST_F(PageEditorViewTest, ABlockOfVeryManyRunsLooksAsEachRunDoesAndSavesItsRuns) {
  nlohmann::ordered_json runs = nlohmann::ordered_json::array();
  for (int i = 0; i < 80; ++i) {
    for (const char* run : {R"({"t":"plain "})", R"({"t":"bold","m":["bold"]})", R"({"t":" code","m":["italics","code"]})",
                            R"({"t":" marked","m":["hl:yellow"]})", R"({"t":" link","l":"https://example.com"})"}) {
      runs.push_back(nlohmann::ordered_json::parse(run));
    }
  }
  const BlockText text = BlockText::fromJson(runs);
  constexpr int kRepeat = 27;  // the positions of the five runs
  ASSERT_GE(text.runs().size(), RunLooks::kManyRuns);
  const struct {
    const char* type;
    const char* props;
    bool afterAnother;  // pasted with a short block before it: inserted rather than put in place of the caret's
  } rows[] = {
      {"paragraph", "{}", false}, {"heading1", "{}", true}, {"todo", R"({"checked":true})", true}, {"quote", "{}", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.type) + " " + row.props);
    open({storedBlock("b1", "a0", "paragraph", "")});
    placeCaret(0, 0);
    std::vector<BlockSpec> specs;
    if (row.afterAnother) specs.push_back(BlockSpec::forType(BlockType::paragraph, 0, InlineContent::fromText("head")));
    specs.push_back(BlockSpec{row.type, 0, text, nlohmann::ordered_json::parse(row.props)});
    controller->insertSpecs(specs);
    for (int turn = 0; turn < 100 && controller->isPasting(); ++turn) QCoreApplication::processEvents();
    ASSERT_FALSE(controller->isPasting());
    const int index = row.afterAnother ? 1 : 0;
    // Every run as the stylesheet makes it look in a short block.
    const auto expectDrawnAsSheet = [&](const char* when, bool asPasted = true) {
      SCOPED_TRACE(when);
      const QTextBlock block = blockAt(index);
      if (asPasted) {
        ASSERT_EQ(AttributedText::read(block).toJsonText(), text.toJsonText());
      }
      const BlockStyle style = view->stylesheet().blockStyle(block);
      int checked = 0;
      for (auto it = block.begin(); !it.atEnd(); ++it, ++checked) {
        const QTextFragment fragment = it.fragment();
        QTextCharFormat drawn = fragment.charFormat();
        drawn.merge(laidOutFormat(block, fragment.position() - block.position(), fragment.length()));
        ASSERT_EQ(Drawn::of(drawn), Drawn::of(view->stylesheet().runFormat(fragment.charFormat(), style)))
            << "at " << fragment.position() - block.position() << ": " << fragment.text().toStdString();
      }
      EXPECT_GE(checked, 5 * 80);
    };
    expectDrawnAsSheet("pasted");
    EXPECT_TRUE(blockAt(index).layout()->formats().isEmpty());
    const std::vector<std::string> saved = upsertedTexts();
    EXPECT_NE(std::find(saved.begin(), saved.end(), text.toJsonText()), saved.end());

    view->setTheme(kits::FwTheme::defaultDark(), true, kits::FwFontFamily::notoSans);
    QCoreApplication::processEvents();
    expectDrawnAsSheet("dark");
    view->setTheme(kits::FwTheme::defaultLight(), false, kits::FwFontFamily::notoSans);
    QCoreApplication::processEvents();

    // Bold off the tenth bold run: its written look is bold still.
    const QTextBlock block = blockAt(index);
    const int bold = block.position() + 10 * kRepeat + 6;
    ASSERT_EQ(block.text().mid(bold - block.position(), 4), QStringLiteral("bold"));
    QTextCursor selection(block);
    selection.setPosition(bold);
    selection.setPosition(bold + 4, QTextCursor::KeepAnchor);
    view->setTextCursor(selection);
    controller->handleIntent(ToggleMarkIntent{TextMark::bold});
    placeCaret(index, 20 * kRepeat + 12);  // inside a code run
    QTest::keyClicks(view.get(), "x");
    expectDrawnAsSheet("edited", false);
    // The run unbolded draws as the plain run before it.
    const auto drawnAt = [&](int offset, int length) {
      QTextCursor at(blockAt(index));
      at.setPosition(blockAt(index).position() + offset + 1);
      QTextCharFormat drawn = at.charFormat();
      drawn.merge(laidOutFormat(blockAt(index), offset, length));
      return Drawn::of(drawn);
    };
    EXPECT_EQ(drawnAt(10 * kRepeat + 6, 4), drawnAt(10 * kRepeat, 6));
    for (int step = 0; step < 10 && controller->document().canUndo(); ++step) controller->handleIntent(UndoIntent{});
    ASSERT_EQ(controller->document().nodeCount(), 1);
    EXPECT_EQ(blockAt(0).text(), QString());
    controller->handleIntent(RedoIntent{});
    QCoreApplication::processEvents();
    expectDrawnAsSheet("redone");
    EXPECT_EQ(upsertedTexts().back(), text.toJsonText());
  }
}

// A theme switch far down a long page keeps the scroll position: the page is
// laid out again at once only down to what is shown, the rest later.
TEST_F(PageEditorViewTest, AThemeSwitchFarDownALongPageKeepsItsPlace) {
  std::vector<Block> blocks;
  for (int i = 0; i < 3000; ++i) {
    blocks.push_back(storedBlock("p" + std::to_string(i), "a" + std::to_string(100000 + i), "paragraph",
                                 "Line " + std::to_string(i) + " of a long page"));
  }
  open(blocks);
  QTextDocument& document = controller->document().document();
  QScrollBar* bar = view->verticalScrollBar();
  // A third of the way down: Qt's background passes double in size, and
  // those that reach the view must not reach the end yet.
  const int target = int(document.documentLayout()->blockBoundingRect(blockAt(1000)).top());
  bar->setValue(target);
  QCoreApplication::processEvents();
  ASSERT_EQ(bar->value(), target);
  const int shownBefore = view->cursorForPosition(QPoint(10, 10)).block().blockNumber();

  view->setTheme(kits::FwTheme::defaultDark(), true, kits::FwFontFamily::notoSans);
  EXPECT_EQ(document.lastBlock().layout()->lineCount(), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->value(), target);
  EXPECT_EQ(view->cursorForPosition(QPoint(10, 10)).block().blockNumber(), shownBefore);
  EXPECT_TRUE(batches.empty());
}

// A key typed into a block that keeps its layout formats (no marked run
// after the caret shifts) asks to repaint that block alone: its neighbours
// are neither laid out again nor drawn.
TEST_F(PageEditorViewTest, AKeyTypedRepaintsItsBlockAlone) {
  const struct {
    const char* name;
    const char* runs;
    int offset;
    int key;
  } cases[] = {
      {"a letter in a plain paragraph", R"([{"t":"Plain words on a line"}])", 5, Qt::Key_X},
      {"Backspace in a plain paragraph", R"([{"t":"Plain words on a line"}])", 5, Qt::Key_Backspace},
      {"a letter after the last marked run", R"([{"t":"Some "},{"t":"bold","m":["bold"]},{"t":" words"}])", 12, Qt::Key_X},
      {"a letter at the end", R"([{"t":"Plain words on a line"}])", 21, Qt::Key_X},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open({storedBlock("b1", "a0", "paragraph", "Above"), withRuns(storedBlock("b2", "a1", "paragraph", ""), c.runs),
          storedBlock("b3", "a2", "paragraph", "Below"), storedBlock("b4", "a3", "paragraph", "Further below")});
    QCoreApplication::processEvents();
    QAbstractTextDocumentLayout* layout = controller->document().document().documentLayout();
    const auto rectOf = [&](int index) { return layout->blockBoundingRect(blockAt(index)); };
    placeCaret(1, c.offset);
    QRectF updated;
    const auto connection = QObject::connect(layout, &QAbstractTextDocumentLayout::update,
                                             [&](const QRectF& rect) { updated |= rect; });
    QTest::keyClick(view.get(), Qt::Key(c.key), Qt::NoModifier);
    QObject::disconnect(connection);
    ASSERT_TRUE(updated.intersects(rectOf(1)));
    EXPECT_LE(updated.top(), rectOf(1).top());
    EXPECT_GE(updated.top(), rectOf(0).bottom());
    EXPECT_LE(updated.bottom(), rectOf(2).top());
  }
}

// A page of 3,000 short blocks of several types, about 110,000 px long.
std::vector<Block> longPage() {
  std::vector<Block> blocks;
  const char* types[] = {"paragraph", "numbered", "todo", "quote", "callout"};
  for (int i = 0; i < 3000; ++i) {
    blocks.push_back(storedBlock("p" + std::to_string(i), "a" + std::to_string(100000 + i), types[i % 5],
                                 "Line " + std::to_string(i) + " of a long page with a few words more"));
  }
  return blocks;
}

// The bottom of the laid-out part, found without asking the layout for
// anything it does not have.
qreal laidOutTo(const QTextDocument& document) {
  QTextBlock last;
  for (QTextBlock block = document.begin(); block.isValid() && block.layout()->lineCount() > 0;
       block = block.next()) {
    last = block;
  }
  return last.isValid() ? document.documentLayout()->blockBoundingRect(last).bottom() : 0;
}

// Qt's check points, where its layout steps end, are 2,000 px apart; a step
// never goes much further than the next one.
constexpr qreal kStepReach = 8000;

// Scrolling down a long page that is not laid out yet, a screen at a time
// with nothing run between the frames (as when each frame takes all the
// time there is): every frame lays out what it shows, so that its painted
// layer draws every block of it, and not much more. Qt's own steps double
// each time they are taken and would soon lay out the rest of the page in
// one frame.
TEST_F(PageEditorViewTest, EachFrameOfAFirstScrollLaysOutWhatItShowsAndLittleMore) {
  open(longPage());
  controller->ensureComplete();  // the whole page in the document, laid out as far as shown
  const QTextDocument& document = controller->document().document();
  QScrollBar* bar = view->verticalScrollBar();
  // The range follows the size the layout reports through the event loop,
  // which does not run here.
  bar->setRange(0, 1'000'000);
  const int height = view->viewport()->height();
  // Forty thousand pixels of the page.
  for (int screen = 1; screen <= 80; ++screen) {
    SCOPED_TRACE(screen);
    const int top = screen * height;
    bar->setValue(top);
    view->viewport()->repaint();
    const qreal laidOut = laidOutTo(document);
    EXPECT_GE(laidOut, top + height);
    EXPECT_LT(laidOut, top + height + kStepReach);
  }
  EXPECT_EQ(document.lastBlock().layout()->lineCount(), 0);
}

// Glyphs cost about thirty bytes a character: only blocks that were shown
// keep theirs after layout, the rest of a laid-out page does not.
TEST_F(PageEditorViewTest, OnlyBlocksThatWereShownKeepTheirGlyphs) {
  open(longPage());
  controller->ensureComplete();
  QTextDocument& document = controller->document().document();
  view->viewport()->repaint();
  LayoutPacer::keepAhead(document, 1e9);  // the whole page laid out, its end never shown
  const auto keeps = [](const QTextBlock& block) { return block.layout()->cacheEnabled(); };
  const QTextBlock last = document.lastBlock();
  ASSERT_GT(last.layout()->lineCount(), 0);
  EXPECT_TRUE(keeps(document.firstBlock()));
  EXPECT_FALSE(keeps(last)) << "laid out, never shown";
  EXPECT_FALSE(keeps(last.previous()));
  QScrollBar* bar = view->verticalScrollBar();
  bar->setRange(0, 1'000'000);
  bar->setValue(int(document.documentLayout()->blockBoundingRect(last).top()) - 100);
  view->viewport()->repaint();
  EXPECT_TRUE(keeps(last));
  EXPECT_TRUE(keeps(document.firstBlock())) << "a block shown once keeps them";
}

// The pointer moving over a long page that is still being laid out: the
// gutter finds the block under it among what is shown, and lays out nothing
// of the page further down for it.
TEST_F(PageEditorViewTest, ThePointerOverALongPageLaysNothingOutForTheGutter) {
  open(longPage());
  const QTextDocument& document = controller->document().document();
  const qreal before = laidOutTo(document);
  ASSERT_LT(before, 20000);
  for (const int y : {40, 200, 420}) QTest::mouseMove(view->viewport(), QPoint(120, y));
  // Besides the background's short turns, which the moves let run.
  EXPECT_LT(laidOutTo(document), before + 3 * kStepReach);
}

// Left alone, the page is laid out in the background in short turns of the
// event loop, each about a check point long, until it is laid out whole.
TEST_F(PageEditorViewTest, ALongPageIsLaidOutInTheBackgroundInShortTurns) {
  open(longPage());
  controller->ensureComplete();
  const QTextDocument& document = controller->document().document();
  qreal before = laidOutTo(document);
  int turns = 0;
  while (document.lastBlock().layout()->lineCount() == 0 && turns < 1000) {
    QThread::msleep(11);  // past the layout's timer
    QCoreApplication::processEvents();
    const qreal now = laidOutTo(document);
    ASSERT_LT(now - before, kStepReach) << "turn " << turns;
    before = now;
    ++turns;
  }
  EXPECT_GT(document.lastBlock().layout()->lineCount(), 0);
  EXPECT_GT(turns, 10);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->verticalScrollBar()->maximum(),
            int(std::ceil(document.documentLayout()->documentSize().height())) - view->viewport()->height());
}

// Whether `image` holds a pixel of `color` exactly.
bool anyPixelIs(const QImage& image, QRgb color) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if ((image.pixel(x, y) | 0xFF000000u) == color) return true;
    }
  }
  return false;
}

TEST_F(PageEditorViewTest, ARevealedBlockOrRangeFlashesInTheThemesFlashColour) {
  open({storedBlock("p1", "a0", "paragraph", "First"), storedBlock("p2", "a1", "paragraph", "Second block")},
       PageEditorConfig{.reduceMotion = true});
  const auto grabbed = [&] {
    QCoreApplication::processEvents();
    return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  EXPECT_FALSE(anyPixelIs(grabbed(), 0xFFFFF3A6u));
  ASSERT_TRUE(controller->flashBlock("p2"));
  EXPECT_TRUE(anyPixelIs(grabbed(), 0xFFFFF3A6u));
  view->setTheme(kits::FwTheme::defaultDark(), true, kits::FwFontFamily::notoSans);
  ASSERT_TRUE(controller->flashBlock("p2", std::make_pair(0, 6)));
  EXPECT_TRUE(anyPixelIs(grabbed(), 0xFF5A5120u));
  EXPECT_EQ(view->extraSelections().size(), 1);
  EXPECT_EQ(view->extraSelections().front().cursor.selectedText(), "Second");
}

// Text over a custom highlight is drawn in whichever of the theme's text
// and background colours reads better on it: a light colour on a dark page
// gets dark text, never the page's white.
TEST_F(PageEditorViewTest, TextOverALightCustomHighlightOnADarkPageIsDark) {
  open({withRuns(storedBlock("p1", "a0", "paragraph", ""), R"([{"t":"WWWWWWWWWW","m":["hl:#FFF0A0"]}])")});
  view->setTheme(kits::FwTheme::defaultDark(), true, kits::FwFontFamily::notoSans);
  const QRgb highlight = 0xFFFFF0A0u;
  // The darkest pixel inside the highlighted box.
  const auto inkOverTheHighlight = [&] {
    QCoreApplication::processEvents();
    const QImage image = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if ((image.pixel(x, y) | 0xFF000000u) == highlight) box |= QRect(x, y, 1, 1);
      }
    }
    int darkest = 255;
    for (int y = box.top(); y <= box.bottom(); ++y) {
      for (int x = box.left(); x <= box.right(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
    }
    return darkest;
  };
  EXPECT_LT(inkOverTheHighlight(), 80);
  EXPECT_EQ(laidOutFormat(blockAt(0), 0, 10).foreground().color(),
            kits::FwTheme::defaultDark().background.toQColor());
}

TEST_F(PageEditorViewTest, AViewGoesSafelyAfterItsDocumentWasReplaced) {
  open({withRuns(storedBlock("m1", "a0", "paragraph", ""), (R"([{"t":"See "},{"p":")" + kAlpha + R"("}])").c_str()),
        storedBlock("t1", "a1", "task", "Buy milk"), storedBlock("d1", "a2", "divider", "")});
  QCoreApplication::processEvents();
  // A view no longer shown (its pane is leaving) whose document is new
  // underneath it goes; the new document keeps the object handlers that
  // draw its chips and embeds.
  view->hide();
  controller->document().load(controller->document().nodes());
  QCoreApplication::processEvents();
  view.reset();
  QTextDocument& now = controller->document().document();
  now.setPageSize(QSizeF(600, 0));
  EXPECT_GT(now.documentLayout()->documentSize().height(), 0);
  EXPECT_EQ(controller->document().nodeCount(), 3);
}

TEST(BlockDecorationsTest, PlaceholderAndOrdinals) {
  ManualClock clock;
  const auto documentOf = [&](std::vector<Block> blocks) {
    auto controller = std::make_unique<EditorController>("page", EditorHost{}, clock);
    controller->load(std::move(blocks));
    return controller;
  };
  EXPECT_TRUE(BlockDecorations::isPlaceholderShown(documentOf({})->document().document()));
  EXPECT_TRUE(BlockDecorations::isPlaceholderShown(
      documentOf({storedBlock("p1", "a0", "paragraph", "")})->document().document()));
  EXPECT_FALSE(BlockDecorations::isPlaceholderShown(
      documentOf({storedBlock("p1", "a0", "paragraph", "x")})->document().document()));
  EXPECT_FALSE(BlockDecorations::isPlaceholderShown(
      documentOf({storedBlock("p1", "a0", "paragraph", ""), storedBlock("p2", "a1", "paragraph", "")})
          ->document().document()));

  // 1, 2, (nested 1, 2), 3; a paragraph restarts the count.
  auto list = documentOf({storedBlock("n1", "a0", "numbered", "one"), storedBlock("n2", "a1", "numbered", "two"),
                          storedBlock("n3", "a2", "numbered", "inner", 1), storedBlock("n4", "a3", "numbered", "inner", 1),
                          storedBlock("n5", "a4", "numbered", "three"), storedBlock("p1", "a5", "paragraph", "break"),
                          storedBlock("n6", "a6", "numbered", "again")});
  std::vector<int> ordinals;
  for (int i : {0, 1, 2, 3, 4, 6}) ordinals.push_back(BlockDecorations::ordinalOf(list->document().blockAt(i)));
  EXPECT_EQ(ordinals, (std::vector<int>{1, 2, 1, 2, 3, 1}));
}

TEST_F(PageEditorViewTest, SpokenTextReadsMentionTitles) {
  open({withRuns(storedBlock("m1", "a0", "numbered", ""),
                 (R"([{"t":"With "},{"p":")" + kAlpha + R"("},{"t":", "},{"p":")" + kGone + R"("},{"t":", "},{"p":")" +
                  kBlank + R"("},{"t":" and "},{"p":")" + kAlpha + R"("}])")
                     .c_str())});
  placeCaret(0, 0);
  EXPECT_EQ(view->spokenTextOfCurrentBlock(), "1. With Alpha, Deleted page, Untitled and Alpha");
  const SpokenBlock spoken = BlockSpokenText::of(blockAt(0), std::nullopt, nullptr, SpokenTexts{});
  EXPECT_EQ(spoken.mentionedPages, (std::vector<std::string>{kAlpha, kGone, kBlank}));
}

}  // namespace
}  // namespace vellumo

namespace vellumo {
namespace {

// Typing or committing input-method text over a selection that spans
// blocks removes the selection and inserts the text as one undo step, the
// repair of the joined blocks included.
TEST_F(PageEditorViewTest, TextTypedOverASelectionAcrossBlocksIsOneUndoStep) {
  // The to-do left after the joined block is two levels deeper than it:
  // the removal's repair lifts it.
  const std::vector<Block> blocks{storedBlock("b1", "a0", "paragraph", "First line"),
                                  storedBlock("b2", "a1", "todo", "Second line"),
                                  storedBlock("b3", "a2", "todo", "Third line", 1),
                                  storedBlock("b4", "a3", "todo", "Fourth line", 2)};
  struct Span {
    int fromBlock, fromOffset, toBlock, toOffset;
  };
  // Forwards and backwards, from and to the blocks' edges and inside them.
  const std::vector<Span> spans{{0, 6, 2, 5}, {2, 5, 0, 6}, {0, 0, 2, 5}, {0, 6, 2, 10}, {0, 0, 2, 10}, {2, 10, 0, 0}};
  Span span{};
  const auto selectAcross = [&] {
    QTextCursor cursor(blockAt(0));
    cursor.setPosition(blockAt(span.fromBlock).position() + span.fromOffset);
    cursor.setPosition(blockAt(span.toBlock).position() + span.toOffset, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
  };
  const std::vector<std::pair<const char*, std::function<void()>>> inputs{
      {"typed", [&] { QTest::keyClicks(view.get(), "x"); }},
      {"committed", [&] {
         QInputMethodEvent commit;
         commit.setCommitString(QStringLiteral("\u00e9"));
         QCoreApplication::sendEvent(view.get(), &commit);
       }},
      // An input method composing first: its preedit text replaces the
      // selection, the commit ends the composition.
      {"composed", [&] {
         QInputMethodEvent preedit(QStringLiteral("e"), {});
         QCoreApplication::sendEvent(view.get(), &preedit);
         QInputMethodEvent more(QStringLiteral("e\u0301"), {});
         QCoreApplication::sendEvent(view.get(), &more);
         QInputMethodEvent commit;
         commit.setCommitString(QStringLiteral("\u00e9"));
         QCoreApplication::sendEvent(view.get(), &commit);
       }},
  };
  // The repair keeps depths valid whether or not markdown shortcuts are on.
  for (const bool shortcuts : {true, false}) {
   host.markdownShortcuts = shortcuts;
   SCOPED_TRACE(shortcuts ? "markdown shortcuts on" : "markdown shortcuts off");
   for (const auto& [name, input] : inputs) {
   for (const Span& each : spans) {
    span = each;
    open(blocks);
    const QString before = view->document()->toPlainText();
    selectAcross();
    input();
    ASSERT_EQ(controller->document().nodeCount(), 2) << name << " " << span.fromBlock << span.fromOffset;
    EXPECT_EQ(DocumentNodes::depthOf(blockAt(1)), 1) << name;
    ASSERT_NE(view->document()->toPlainText(), before) << name;
    controller->handleIntent(UndoIntent{});
    EXPECT_EQ(view->document()->toPlainText().toStdString(), before.toStdString()) << name;
    EXPECT_EQ(controller->document().nodeCount(), 4) << name;
    EXPECT_EQ(DocumentNodes::depthOf(blockAt(3)), 2) << name;
    EXPECT_FALSE(controller->document().canUndo()) << name << " " << span.fromBlock << span.fromOffset;
   }
   }
  }
}

// The caret beside a picture is as tall as a line of text, not as the
// picture; in a text block the text field's own caret is drawn.
TEST_F(PageEditorViewTest, TheCaretBesideAPictureIsTextHigh) {
  open({storedBlock("b1", "a0", "paragraph", "Above"), storedBlock("b2", "a1", "image", "", 0, R"({"att":"x"})"),
        storedBlock("b3", "a2", "paragraph", "Below")});
  QApplication::setActiveWindow(view.get());
  view->setFocus();
  QCoreApplication::processEvents();
  const QColor caret = view->stylesheet().caretColor();
  const auto caretRows = [&] {
    const QRect at = view->cursorRect();
    const QImage shot = view->viewport()->grab().toImage();
    const QRect block = view->document()
                            ->documentLayout()
                            ->blockBoundingRect(view->textCursor().block())
                            .translated(0, -view->verticalScrollBar()->value())
                            .toAlignedRect();
    int rows = 0;
    for (int y = std::max(0, block.top()); y <= std::min(shot.height() - 1, block.bottom()); ++y) {
      if (shot.pixelColor(std::max(0, at.left()), y) == caret) ++rows;
    }
    return rows;
  };
  const int textLine = int(std::ceil(QFontMetricsF(view->stylesheet().baseFont()).height()));
  for (const int offset : {0, 1}) {
    placeCaret(1, offset);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->embedCaret().rect().has_value());
    EXPECT_TRUE(view->embedCaret().lit());
    const int rows = caretRows();
    EXPECT_GT(rows, textLine / 2) << offset;
    EXPECT_LE(rows, textLine) << offset;
    EXPECT_LT(rows, view->cursorRect().height()) << offset;
  }
  placeCaret(2, 2);
  QCoreApplication::processEvents();
  EXPECT_FALSE(view->embedCaret().rect().has_value());
  EXPECT_EQ(view->cursorWidth(), PageEditorView::kCaretWidth);
}

// Code lines are 1.45 times their 14 px text size apart, body lines 1.5
// times 16 px and heading lines 1.3 times their size, at every text size.
TEST_F(PageEditorViewTest, LinesAreSpacedByTheStylesheetsLineHeights) {
  const std::string two = "word word word word word word word word word word word word word word word word word "
                          "word word word word word word word word word word word word word word word word";
  for (const double scale : {0.875, 1.0, 1.125}) {
    open({storedBlock("b1", "a0", "code", two), storedBlock("b2", "a1", "paragraph", two),
          storedBlock("b3", "a2", "heading1", two + " " + two)},
         PageEditorConfig{.textScale = scale});
    view->resize(400, 500);
    QCoreApplication::processEvents();
    const struct {
      int block;
      double size, height;
    } cases[] = {{0, 14, 1.45}, {1, 16, 1.5}, {2, 24, 1.3}};
    for (const auto& c : cases) {
      QTextLayout* layout = blockAt(c.block).layout();
      ASSERT_GT(layout->lineCount(), 1) << c.block;
      const qreal step = layout->lineAt(1).y() - layout->lineAt(0).y();
      // Qt rounds each line to whole pixels.
      EXPECT_NEAR(step, c.size * scale * c.height, 1.0) << "block " << c.block << " at " << scale;
    }
  }
}

}  // namespace
}  // namespace vellumo

namespace vellumo {
namespace {

// The boxes behind callouts and code blocks keep a block's gap to each
// other and to the text around them, and their insets around their own
// lines, at every text size.
TEST_F(PageEditorViewTest, CalloutAndCodeBoxesKeepTheirGaps) {
  for (const double scale : {0.875, 1.0, 1.125}) {
    open({storedBlock("b1", "a0", "paragraph", "Before"), storedBlock("b2", "a1", "callout", "A callout", 0,
                                                                        R"({"icon":"emoji:x","color":"yellow"})"),
          storedBlock("b3", "a2", "code", "int x = 1;"), storedBlock("b4", "a3", "code", "int y = 2;"),
          storedBlock("b5", "a4", "paragraph", "After")},
         PageEditorConfig{.textScale = scale});
    QCoreApplication::processEvents();
    const QRectF callout = BlockDecorations::frameOf(blockAt(1));
    const QRectF code = BlockDecorations::frameOf(blockAt(2));
    const QRectF moreCode = BlockDecorations::frameOf(blockAt(3));
    ASSERT_FALSE(callout.isEmpty());
    EXPECT_TRUE(BlockDecorations::frameOf(blockAt(0)).isEmpty());
    EXPECT_GE(callout.top() - BlockDecorations::firstLine(blockAt(0)).bottom(), BlockGeometry::kBlockTop) << scale;
    EXPECT_GE(code.top() - callout.bottom(), BlockGeometry::kBlockTop - 0.5) << scale;
    EXPECT_GE(moreCode.top() - code.bottom(), BlockGeometry::kBlockTop - 0.5) << scale;
    EXPECT_GE(BlockDecorations::firstLine(blockAt(4)).top() - moreCode.bottom(), BlockGeometry::kBlockTop) << scale;
    // Inside, the lines keep room to the box's edges.
    for (int i : {1, 2, 3}) {
      const QRectF frame = BlockDecorations::frameOf(blockAt(i));
      EXPECT_GE(BlockDecorations::firstLine(blockAt(i)).top() - frame.top(), 4) << i << " at " << scale;
      EXPECT_GE(frame.bottom() - BlockDecorations::firstLine(blockAt(i)).bottom(), 4) << i << " at " << scale;
    }
  }
}

}  // namespace
}  // namespace vellumo

namespace vellumo {
namespace {

// A paste anywhere on a long page, short or landing over many turns, ends
// with the caret on the screen, where the pasted text ends.
TEST_F(PageEditorViewTest, TheCaretStaysInViewAfterAPaste) {
  auto paragraphs = [](std::size_t n, const char* word) {
    std::vector<BlockSpec> specs;
    for (std::size_t i = 0; i < n; ++i) {
      specs.push_back(BlockSpec::forType(BlockType::paragraph, 0,
                                         InlineContent::fromText(word + std::string(" ") + std::to_string(i))));
    }
    return specs;
  };
  struct Case {
    const char* name;
    int caretBlock;  // -1: the last one
    std::size_t pasted;
  };
  const std::vector<Case> cases = {
      {"a few lines at the end", -1, 3},
      {"a long paste at the end", -1, 2 * EditorController::kPasteStep + 11},
      {"a long paste in the middle", 150, 2 * EditorController::kPasteStep + 11},
      {"one line at the top", 0, 1},
  };
  const auto page = [] {
    std::vector<Block> blocks;
    const auto keys = SortKey::spread(300);
    for (int i = 0; i < 300; ++i) {
      blocks.push_back(storedBlock("b" + std::to_string(i), keys[std::size_t(i)], "paragraph", "line " + std::to_string(i)));
    }
    return blocks;
  }();
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    open(page);
    const int at = row.caretBlock < 0 ? controller->document().nodeCount() - 1 : row.caretBlock;
    placeCaret(at, 2);
    view->ensureCursorVisible();
    QCoreApplication::processEvents();
    controller->insertSpecs(paragraphs(row.pasted, "pasted"));
    for (int turn = 0; turn < 1000 && controller->isPasting(); ++turn) QCoreApplication::processEvents();
    ASSERT_FALSE(controller->isPasting());
    QCoreApplication::processEvents();
    const QTextCursor caret = view->textCursor();
    EXPECT_TRUE(caret.block().text().contains(QStringLiteral("pasted "))) << caret.block().text().toStdString();
    EXPECT_TRUE(view->viewport()->rect().contains(view->cursorRect(caret)))
        << "caret at " << view->cursorRect(caret).y() << ", viewport height " << view->viewport()->height();
  }
}

}  // namespace
}  // namespace vellumo
