// The page screen as a workspace pane shows it, over a real database: the
// page and its blocks, typing that reaches the stored rows, a reveal
// without a new editor, the view of a page that is gone, the toolbar in
// its header, focus requests, the set of open tables of contents, and copy
// and paste through the system clipboard.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QPointer>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "editor/document/document_nodes.h"
#include "editor/input/block_clipboard.h"
#include "model/blocks/inline_content.h"
#include "editor/ui/block_gutter.h"
#include "editor/ui/page_editor_view.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_header_bar.h"
#include "l10n/localization_scope.h"
#include "pages/ui/mention_hover.h"
#include "page_pane_fixture.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;

class PagePaneTest : public testing::PagePaneFixture {
 protected:
  void TearDown() override {
    panes.clear();
    QCoreApplication::processEvents();
    PagePaneFixture::TearDown();
  }

  // A pane for the page, shown in a window of its own, once its screen is
  // there (or, for a page that is gone, its not-found view).
  PagePane& open(const std::string& pageUid, PaneToolbar toolbar = {}, PagePaneRequest request = {},
                 PagePaneHooks hooks = {}) {
    request.pageUid = pageUid;
    panes.push_back(std::make_unique<PagePane>(deps(pageUid), std::move(hooks), request, toolbar));
    PagePane& pane = *panes.back();
    pane.resize(900, 600);
    pane.show();
    waitForBody(pane);
    settle();
    return pane;
  }
  // Lets the deferred work of a few frames run.
  void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  }
  QPlainTextEdit* titleOf(PagePane& pane) { return pane.findChild<QPlainTextEdit*>(QStringLiteral("page-title")); }
  std::vector<std::string> storedTexts(const std::string& pageUid) {
    std::vector<std::string> texts;
    for (const Block& block : storedBlocks(pageUid)) texts.push_back(InlineContent::toPlainText(block.text));
    return texts;
  }

  std::vector<std::unique_ptr<PagePane>> panes;
};

TEST_F(PagePaneTest, ShowsThePageAndWhatIsTypedReachesTheDatabase) {
  const Page home = makePage("Home");
  const Page page = makePage("Garden", home.uid);
  body(page, {"Plant the tulips", "Water the roses"});
  PagePane& pane = open(page.uid);

  ASSERT_NE(pane.screen(), nullptr);
  EXPECT_EQ(titleOf(pane)->toPlainText(), QStringLiteral("Garden"));
  const QTextDocument& document = pane.controller()->document().document();
  QStringList shown;
  for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) shown << block.text();
  EXPECT_EQ(shown, (QStringList{"Plant the tulips", "Water the roses"}));
  // The path: the parent, then the page itself; the screen's own is hidden.
  auto* path = pane.header().findChild<kits::TyBreadcrumbBar*>(QStringLiteral("page-path"));
  ASSERT_NE(path, nullptr);
  waitUntil([&] { return path->stepButton(0) != nullptr; });
  EXPECT_FALSE(pane.screen()->pathBar()->isVisible());

  // The body: the caret at the start of the first block, then typing.
  pane.screen()->placeCaretInFirstText();
  QTest::keyClicks(&pane.screen()->editor(), "Soon: ");
  timers.advance(2s);
  waitUntil([&] { return storedTexts(page.uid).front() == "Soon: Plant the tulips"; });

  // The title: saved 500 ms after the last change.
  titleOf(pane)->setFocus();
  titleOf(pane)->moveCursor(QTextCursor::End);
  QTest::keyClicks(titleOf(pane), " beds");
  timers.advance(500ms);
  waitUntil([&] { return reload(page).title == "Garden beds"; });
}

// Every save of the page's blocks moves its times, which the path does not
// show: the path keeps its steps; a new title builds them again.
TEST_F(PagePaneTest, ASaveThatOnlyMovesThePagesTimesKeepsThePath) {
  const Page home = makePage("Home");
  const Page page = makePage("Garden", home.uid);
  body(page, {"Plant the tulips"});
  PagePaneDeps d = deps(page.uid);
  const std::shared_ptr<PageViewController> view = d.view;
  panes.push_back(std::make_unique<PagePane>(std::move(d), PagePaneHooks{}, PagePaneRequest{.pageUid = page.uid},
                                             PaneToolbar{}));
  PagePane& pane = *panes.back();
  pane.resize(900, 600);
  pane.show();
  waitForBody(pane);
  settle();
  auto* path = pane.header().findChild<kits::TyBreadcrumbBar*>(QStringLiteral("page-path"));
  ASSERT_NE(path, nullptr);
  waitUntil([&] { return path->stepButton(0) != nullptr; });
  const QPointer<QWidget> parentStep = path->stepButton(0);
  const auto hlc = view->state().page.hlc;

  sql("UPDATE pages SET edited_at = edited_at + 5000, updated_at = updated_at + 5000, hlc = 'moved' WHERE uid = ?",
      {page.uid});
  waitUntil([&] { return view->state().page.hlc != hlc; });
  settle();
  EXPECT_EQ(path->stepButton(0), parentStep.data());

  sql("UPDATE pages SET title = 'Garden beds' WHERE uid = ?", {page.uid});
  waitUntil([&] { return view->state().page.title == "Garden beds"; });
  settle();
  EXPECT_TRUE(parentStep.isNull());
  EXPECT_NE(path->stepButton(0), nullptr);
}

TEST_F(PagePaneTest, MentionsShowTheLinkedTitlesAndTheTextFollowsTheSizeSettings) {
  const Page seeds = makePage("Seeds to order");
  const Page page = makePage("Garden");
  BlockChanges changes{page.uid, {}, {}};
  Block block;
  block.uid = testing::numbered("mention_", 1);
  block.pageUid = page.uid;
  block.sortKey = "a1";
  block.type = "paragraph";
  block.text = BlockText::fromJson(nlohmann::ordered_json::array({{{"t", "See "}}, {{"p", seeds.uid}}}));
  changes.upserted.push_back(block);
  awaitTask(saver->call(std::move(changes)));
  struct Case {
    EditorTextSize size;
    TodoBoxSize box;
    double scale;
    double boxSide;
  };
  const std::vector<Case> cases{{EditorTextSize::small, TodoBoxSize::small, 0.875, 16},
                                {EditorTextSize::normal, TodoBoxSize::medium, 1.0, 18},
                                {EditorTextSize::large, TodoBoxSize::large, 1.125, 20}};
  std::optional<int> normalPixels;
  for (const Case& c : cases) {
    editorSettings.textSize = c.size;
    editorSettings.todoBoxSize = c.box;
    PagePane& pane = open(page.uid);
    ASSERT_NE(pane.screen(), nullptr);
    PageEditorView& editor = pane.screen()->editor();
    EXPECT_DOUBLE_EQ(editor.config().textScale, c.scale);
    EXPECT_DOUBLE_EQ(editor.config().boxSize, c.boxSide);
    const int pixels = editor.stylesheet().baseFont().pixelSize();
    EXPECT_EQ(pixels, int(std::lround(16 * c.scale)));
    if (c.size == EditorTextSize::normal) normalPixels = pixels;
    // The chip reads the mentioned page's title, not "Deleted page".
    pane.screen()->placeCaretInFirstText();
    EXPECT_EQ(editor.spokenTextOfCurrentBlock(), "See Seeds to order");
    panes.clear();
    QCoreApplication::processEvents();
    awaitTask(cache->closeAll());
  }
  EXPECT_EQ(normalPixels, 16);
}

// The editor's menus, gutter and toolbar and the mention menu speak the
// language above the pane, and follow a change of it.
TEST_F(PagePaneTest, TheEditorsMenusAndTheMentionMenuFollowTheLanguage) {
  const Page page = makePage("Garten");
  body(page, {"Tulpen pflanzen"});
  QWidget window;
  LocalizationScope::install(&window, Locale::parse("de"), std::nullopt, false);
  PagePaneRequest request;
  request.pageUid = page.uid;
  auto* pane = new PagePane(deps(page.uid), {}, request, {}, &window);
  window.resize(900, 600);
  window.show();
  waitForBody(*pane);
  settle();
  ASSERT_NE(pane->screen(), nullptr);
  PageEditorView& editor = pane->screen()->editor();
  const auto mentionMenu = [&] {
    QStringList labels;
    const MentionReference mention{DocumentNodes::idOf(editor.document()->firstBlock()), 0, page.uid};
    for (const auto& entry : pane->mentionHover()->menuEntries(mention)) {
      if (const auto* item = entry.item()) labels << item->label;
    }
    return labels;
  };
  EXPECT_EQ(editor.texts().menus.slashLabel, "Block einfügen");
  EXPECT_EQ(editor.texts().toolbar.link, "Link");
  EXPECT_EQ(editor.gutter().addButton()->tooltip(), "Block hinzufügen");
  EXPECT_EQ(mentionMenu().value(0), "Öffnen");

  LocalizationScope::install(&window, Locale::parse("es"), std::nullopt, false);
  QEvent changed(QEvent::LanguageChange);
  QCoreApplication::sendEvent(&window, &changed);
  EXPECT_EQ(editor.texts().menus.slashLabel, "Insertar bloque");
  EXPECT_EQ(editor.texts().blockMenu.turnInto, AppLocalizations::load(Locale::parse("es")).turnIntoMenu());
  EXPECT_EQ(editor.gutter().addButton()->tooltip(), "Añadir bloque");
  EXPECT_EQ(mentionMenu().value(0), "Abrir");
  delete pane;
  QCoreApplication::processEvents();
}

// A new text size or to-do box size reaches the page that is open, not only
// the next one: its text is laid out again at the new size at once.
TEST_F(PagePaneTest, TheSizeSettingsApplyToAnOpenPageAtOnce) {
  const Page page = makePage("Garden");
  body(page, {"Plant the tulips"});
  PagePane& pane = open(page.uid);
  PageEditorView& editor = pane.screen()->editor();
  const QTextBlock first = editor.document()->firstBlock();
  const qreal normalHeight = first.layout()->boundingRect().height();
  ASSERT_EQ(editor.stylesheet().baseFont().pixelSize(), 16);

  editorSettings.textSize = EditorTextSize::large;
  editorSettings.todoBoxSize = TodoBoxSize::small;
  cache->noteSettingsChanged();
  settle();
  EXPECT_DOUBLE_EQ(editor.config().textScale, 1.125);
  EXPECT_DOUBLE_EQ(editor.config().boxSize, 16);
  EXPECT_EQ(editor.stylesheet().baseFont().pixelSize(), 18);
  waitUntil([&] { return editor.document()->firstBlock().layout()->lineCount() > 0; });
  EXPECT_GT(editor.document()->firstBlock().layout()->boundingRect().height(), normalHeight);
}

// A page-link row draws the linked page's own icon; a page without one gets
// the page drawing.
TEST_F(PagePaneTest, PageLinkRowsShowTheLinkedPagesIcons) {
  const Page plain = makePage("Notes");
  const Page starred = make({.kind = PageKind::page, .title = "Favourites", .icon = "fw:star"});
  const Page page = makePage("Index");
  BlockChanges changes{page.uid, {}, {}};
  for (const auto& [n, linked] : {std::pair{0, plain.uid}, std::pair{1, starred.uid}}) {
    Block block;
    block.uid = testing::numbered("link_", n);
    block.pageUid = page.uid;
    block.sortKey = testing::numbered("a", 10 + n);
    block.type = "pageLink";
    block.props = nlohmann::ordered_json{{"page", linked}};
    changes.upserted.push_back(block);
  }
  awaitTask(saver->call(std::move(changes)));
  PagePane& pane = open(page.uid);
  PageEditorView& editor = pane.screen()->editor();
  settle();
  const QImage shot = editor.viewport()->grab().toImage();
  const auto iconOf = [&](int blockNumber) {
    const QTextBlock block = editor.document()->findBlockByNumber(blockNumber);
    const QRectF rect = editor.document()->documentLayout()->blockBoundingRect(block).translated(
        -editor.horizontalScrollBar()->value(), -editor.verticalScrollBar()->value());
    const qreal left = rect.left() + block.blockFormat().leftMargin();
    return shot.copy(QRect(int(left), int(rect.top()), 24, int(rect.height())));
  };
  EXPECT_NE(iconOf(0), iconOf(1));
}

// The pane's editor copies to the system clipboard, where other programs
// read plain text, and pastes what it copied back as the same blocks.
TEST_F(PagePaneTest, CopyAndPasteInTheEditorGoThroughTheSystemClipboard) {
  const Page page = makePage("Garden");
  body(page, {"Plant the tulips", "Water the roses"});
  auto pieces = deps(page.uid);
  pieces.blocks = std::make_shared<BlockClipboard>();
  panes.push_back(std::make_unique<PagePane>(std::move(pieces), PagePaneHooks{}, PagePaneRequest{.pageUid = page.uid},
                                             PaneToolbar{}));
  PagePane& pane = *panes.back();
  pane.show();
  waitForBody(pane);
  settle();
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  QWidget& editor = pane.screen()->editor();
  pane.screen()->placeCaretInFirstText();
  QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&editor, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Plant the tulips\nWater the roses");

  QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(&editor, Qt::Key_Return);
  QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
  timers.advance(2s);
  waitUntil([&] { return storedTexts(page.uid).size() == 4; });
  EXPECT_EQ(storedTexts(page.uid),
            (std::vector<std::string>{"Plant the tulips", "Water the roses", "Plant the tulips", "Water the roses"}));
}

TEST_F(PagePaneTest, ARouteWithABlockRevealsItInTheSameEditor) {
  const Page page = makePage("Long");
  std::vector<std::string> lines;
  for (int i = 0; i < 80; ++i) lines.push_back("line " + std::to_string(i));
  body(page, lines);
  PagePane& pane = open(page.uid);
  PageScreen* screen = pane.screen();
  EditorController* controller = pane.controller();
  const int attachments = pane.editorState().state().attachments;
  EXPECT_EQ(screen->editor().verticalScrollBar()->value(), 0);

  const std::string target = storedBlocks(page.uid).at(70).uid;
  pane.updateRoute(target, std::pair{5, 7}, false);
  waitUntil([&] { return pane.editorState().state().targetRevealed; });

  EXPECT_EQ(pane.screen(), screen);
  EXPECT_EQ(pane.controller(), controller);
  EXPECT_EQ(pane.editorState().state().attachments, attachments);
  ASSERT_TRUE(controller->flash().has_value());
  EXPECT_EQ(controller->flash()->nodeId, controller->nodeForBlockId(target));
  EXPECT_GT(screen->editor().verticalScrollBar()->value(), 0);
}

TEST_F(PagePaneTest, APaneGoesSafelyAfterTheCacheClosedTheEditorItShows) {
  // The workspace closes the editors no pane shows as soon as a pane leaves
  // its tab, while the pane itself is deleted only after the current event.
  const Page page = makePage("Errands");
  body(page, {"Post office", "Bakery"});
  PagePane& pane = open(page.uid);
  ASSERT_NE(pane.screen(), nullptr);
  pane.screen()->placeCaretInFirstText();
  QTest::keyClicks(&pane.screen()->editor(), "Go to the ");
  pane.hide();
  awaitTask(cache->closeAll());
  EXPECT_FALSE(cache->hasLoadedEditor(page.uid));
  EXPECT_EQ(storedTexts(page.uid), (std::vector<std::string>{"Go to the Post office", "Bakery"}));
  settle();
  panes.clear();
  settle();
  EXPECT_EQ(storedTexts(page.uid), (std::vector<std::string>{"Go to the Post office", "Bakery"}));
}

TEST_F(PagePaneTest, APageThatIsGoneShowsTheNotFoundView) {
  const Page page = makePage("Doomed");
  body(page, {"text"});
  int backs = 0;
  PagePaneHooks hooks{.goBack = [&] { ++backs; }, .canGoBack = [] { return true; }};
  PagePane& pane = open(page.uid, {}, {}, hooks);
  ASSERT_NE(pane.screen(), nullptr);

  sql("DELETE FROM blocks WHERE page_uid = ?", {page.uid});
  sql("DELETE FROM pages WHERE uid = ?", {page.uid});
  auto* notFound = pane.findChild<QWidget*>(QStringLiteral("page-not-found"));
  waitUntil([&] { return notFound->isVisible(); });
  EXPECT_FALSE(pane.screen()->isVisible());
  auto* back = pane.findChild<QWidget*>(QStringLiteral("page-not-found-back"));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->isEnabled());
  QTest::mouseClick(back, Qt::LeftButton);
  EXPECT_EQ(backs, 1);

  // A uid that never named a page opens on the same view.
  PagePane& missing = open("nothing-here");
  EXPECT_TRUE(missing.findChild<QWidget*>(QStringLiteral("page-not-found"))->isVisible());
  EXPECT_EQ(missing.screen(), nullptr);
}

TEST_F(PagePaneTest, TheToolbarSitsAtTheHeadersEndsAndDecoratesOnlySplitPanes) {
  const Page page = makePage("Tools");
  body(page, {"text"});
  struct Case {
    const char* name;
    bool single;
    bool decorated;
  };
  for (const Case& c : {Case{"single", true, false}, Case{"split", false, true}}) {
    SCOPED_TRACE(c.name);
    int decorations = 0;
    PaneToolbar toolbar;
    toolbar.single = c.single;
    toolbar.leading = [](QWidget* header) {
      auto* lead = new QWidget(header);
      lead->setObjectName(QStringLiteral("lead"));
      lead->setFixedSize(28, 28);
      return std::vector<QWidget*>{lead};
    };
    toolbar.trailing = [](QWidget* header) {
      auto* trail = new QWidget(header);
      trail->setObjectName(QStringLiteral("trail"));
      trail->setFixedSize(28, 28);
      return std::vector<QWidget*>{trail};
    };
    toolbar.decorateHeader = [&](QWidget*) { ++decorations; };
    PagePaneHooks hooks{.openPageMenu = [](QWidget*, const Page&, std::vector<kits::TyMenuEntry>) {}};
    PagePane& pane = open(page.uid, toolbar, {}, hooks);
    settle();

    kits::TyHeaderBar& header = pane.header();
    auto* lead = header.findChild<QWidget*>(QStringLiteral("lead"));
    auto* trail = header.findChild<QWidget*>(QStringLiteral("trail"));
    auto* actions = header.findChild<QWidget*>(QStringLiteral("page-actions"));
    auto* path = header.findChild<QWidget*>(QStringLiteral("page-path"));
    ASSERT_TRUE(lead && trail && actions && path);
    EXPECT_LT(lead->geometry().right(), path->geometry().left());
    EXPECT_LT(path->geometry().right(), actions->geometry().left());
    EXPECT_LT(actions->geometry().right(), trail->geometry().left());
    EXPECT_GT(trail->geometry().right(), header.width() - 40);
    EXPECT_EQ(decorations > 0, c.decorated);
    panes.clear();
  }
}

// A tab sent back and brought to the front again keeps the controls its
// header has; a toolbar of another look, or of none, places them anew.
TEST_F(PagePaneTest, AToolbarOfTheLookPlacedKeepsTheControlsAndAnotherPlacesThemAnew) {
  const Page page = makePage("Looks");
  body(page, {"text"});
  int made = 0;
  PaneToolbar toolbar;
  toolbar.leading = [&made](QWidget* header) {
    auto* lead = new QWidget(header);
    lead->setObjectName(QStringLiteral("lead"));
    lead->setFixedSize(28, 28);
    ++made;
    return std::vector<QWidget*>{lead};
  };
  toolbar.look = "toggles s";
  PagePane& pane = open(page.uid, toolbar);
  settle();
  const auto lead = [&] { return pane.header().findChild<QWidget*>(QStringLiteral("lead")); };
  QPointer<QWidget> first = lead();
  ASSERT_NE(first, nullptr);
  const int placed = made;

  struct Step {
    const char* name;
    std::string look;
    bool active;
    bool placesAnew;
  };
  const Step steps[] = {
      {"sent back", "toggles s", false, false},
      {"brought to the front", "toggles s", true, false},
      {"the sidebar hidden", "toggles -", true, true},
      {"no look", "", true, true},
      {"no look again", "", true, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const int before = made;
    QPointer<QWidget> shown = lead();
    toolbar.look = step.look;
    toolbar.active = step.active;
    pane.setToolbar(toolbar);
    settle();
    EXPECT_EQ(made > before, step.placesAnew);
    EXPECT_EQ(shown.isNull(), step.placesAnew);
    EXPECT_EQ(pane.header().findChildren<QWidget*>(QStringLiteral("lead")).size(), 1);
  }
  EXPECT_EQ(placed, 1);
}

TEST_F(PagePaneTest, AFocusRequestMovesTheFocusIntoTheEditorTheFirstToolbarNever) {
  const Page page = makePage("Focus");
  body(page, {"first words"});
  // The pane beside a field that holds the focus while the pane opens.
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* elsewhere = new QLineEdit(&window);
  column->addWidget(elsewhere);
  PaneToolbar toolbar;
  toolbar.focusRequest = 3;
  auto* pane = new PagePane(deps(page.uid), {}, {.pageUid = page.uid}, toolbar, &window);
  column->addWidget(pane, 1);
  window.resize(900, 600);
  window.show();
  QApplication::setActiveWindow(&window);
  elsewhere->setFocus();
  waitUntil([&] { return pane->screen() != nullptr; });
  settle();
  EXPECT_TRUE(elsewhere->hasFocus());

  toolbar.focusRequest = 4;
  pane->setToolbar(toolbar);
  waitUntil([&] { return pane->screen()->editor().hasFocus(); });
  const QTextCursor caret = pane->screen()->editor().textCursor();
  EXPECT_EQ(caret.block().text(), QStringLiteral("first words"));
  EXPECT_EQ(caret.positionInBlock(), 0);

  // The same request again moves nothing.
  elsewhere->setFocus();
  pane->setToolbar(toolbar);
  settle();
  EXPECT_TRUE(elsewhere->hasFocus());
}

TEST_F(PagePaneTest, KeysTypedWhileANewPageOpensReachItsTitle) {
  const Page page = makePage("");
  // The user was typing in another field and goes on typing the moment the
  // new page's pane is there, before its screen is built.
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* elsewhere = new QLineEdit(&window);
  column->addWidget(elsewhere);
  window.resize(900, 600);
  window.show();
  QApplication::setActiveWindow(&window);
  elsewhere->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  auto* pane = new PagePane(deps(page.uid), {}, {.pageUid = page.uid, .focusTitle = true}, {}, &window);
  column->addWidget(pane, 1);
  pane->show();
  // The workspace bringing the new tab to the front can move the focus on.
  elsewhere->setFocus();
  ASSERT_EQ(pane->screen(), nullptr);
  for (const char key : std::string("Groceries")) QTest::keyClick(window.windowHandle(), key);

  waitUntil([&] { return pane->screen() != nullptr && titleOf(*pane)->hasFocus(); });
  settle();
  EXPECT_EQ(titleOf(*pane)->toPlainText(), QStringLiteral("Groceries"));
  EXPECT_EQ(elsewhere->text(), QString());
  // Typing goes on where the early keys left off.
  QTest::keyClick(window.windowHandle(), '!');
  EXPECT_EQ(titleOf(*pane)->toPlainText(), QStringLiteral("Groceries!"));
}

TEST_F(PagePaneTest, KeysHeldForANewPageReachItsTitleWhileAnotherWindowIsTheActiveOne) {
  const Page page = makePage("");
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  window.resize(900, 600);
  window.show();
  // The system counts another window as the active one while the keys
  // come to this one (on X the program can also be left with none active
  // after a panel of its own closed): they stay in the window they were
  // typed into.
  QLineEdit other;
  other.show();
  QApplication::setActiveWindow(&other);
  other.setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  auto* pane = new PagePane(deps(page.uid), {}, {.pageUid = page.uid, .focusTitle = true}, {}, &window);
  column->addWidget(pane, 1);
  pane->show();
  ASSERT_EQ(pane->screen(), nullptr);
  for (const char key : std::string("Garden")) QTest::keyClick(window.windowHandle(), key);

  waitUntil([&] { return pane->screen() != nullptr && window.focusWidget() == titleOf(*pane); });
  settle();
  EXPECT_EQ(titleOf(*pane)->toPlainText(), QStringLiteral("Garden"));
  EXPECT_EQ(other.text(), QString());
}

TEST_F(PagePaneTest, ANewPageThatIsGoneLetsTheKeysGoWhereTheFocusIs) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* elsewhere = new QLineEdit(&window);
  column->addWidget(elsewhere);
  auto* pane = new PagePane(deps("no-such-page"), {}, {.pageUid = "no-such-page", .focusTitle = true}, {}, &window);
  column->addWidget(pane, 1);
  window.resize(900, 600);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  waitForBody(*pane);

  elsewhere->setFocus();
  for (const char key : std::string("notes")) QTest::keyClick(window.windowHandle(), key);
  EXPECT_EQ(elsewhere->text(), QStringLiteral("notes"));
}

TEST_F(PagePaneTest, PanesFollowTheOpenContentsSetReadOncePerRun) {
  const Page page = makePage("Outline");
  const Page other = makePage("Other outline");
  body(page, {"text"});
  body(other, {"more text"});
  prefs->values[TocOpenPages::kKey] = nlohmann::json::array({page.uid}).dump();
  PagePane& first = open(page.uid);
  waitUntil([&] { return first.screen()->tableOfContents() != nullptr; });

  // A second screen does not read the store again.
  prefs->values[TocOpenPages::kKey] = nlohmann::json::array({page.uid, other.uid}).dump();
  PagePane& second = open(other.uid);
  EXPECT_EQ(second.screen()->tableOfContents(), nullptr);

  // The page menu's toggle: both screens follow the one set.
  awaitTask(tocPages.toggle(prefs, other.uid));
  EXPECT_NE(second.screen()->tableOfContents(), nullptr);
  awaitTask(tocPages.toggle(prefs, page.uid));
  EXPECT_EQ(first.screen()->tableOfContents(), nullptr);
  EXPECT_EQ(prefs->values[TocOpenPages::kKey], nlohmann::json::array({other.uid}).dump());
}

}  // namespace
}  // namespace vellumo
