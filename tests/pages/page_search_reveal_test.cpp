// A search hit opened from the quick-search palette: the route the palette
// sends carries the hit's block and match range, and the page screen
// opened over the real database scrolls to that block, flashes exactly the
// matched word and selects it.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include "editor/document/document_nodes.h"
#include "editor/ui/page_editor_view.h"
#include "page_editor_fixture.h"
#include "pages/page_editor_state.h"
#include "pages/page_title_saver.h"
#include "pages/page_view_controller.h"
#include "pages/ui/page_screen.h"
#include "search/search_palette_rules.h"
#include "search/search_repository.h"
#include "store/pages/page_reader.h"
#include "store/pages/rename_page.h"

namespace vellumo {
namespace {

using testing::awaitTask;

class PageSearchRevealTest : public testing::PageEditorTest {
 protected:
  void SetUp() override {
    PageEditorTest::SetUp();
    rename = std::make_unique<RenamePage>(*pages, *unitOfWork);
    reader = std::make_unique<PageReader>(*db);
  }
  void TearDown() override {
    state.reset();
    screen.reset();
    titleSaver.reset();
    PageEditorTest::TearDown();
  }

  // The palette's route for the first hit of `query`.
  TabRoute paletteRoute(const Page& page, const std::string& query) {
    SearchRepository repository(*context);
    const SearchPage found = awaitTask(repository.search(QString::fromStdString(query), {}, 0, std::nullopt));
    EXPECT_EQ(found.results.size(), 1u);
    return SearchPaletteRules::openResult(SearchResultItem{.result = found.results.at(0), .page = page, .path = {}}, false).route;
  }

  // Opens the page the way its pane does: the editor state asks the cache,
  // the screen is built over the attached controller, two frames pass.
  void openScreen(const Page& page, const TabRoute& route) {
    PageScreenRoute values{.targetBlockUid = route.blockUid(), .active = true};
    if (route.range()) values.targetRange = std::pair{route.range()->start, route.range()->end};
    PageEditorHooks hooks;
    hooks.afterFrame = frames();
    hooks.reveal = [this](EditorController&, const std::string& uid, std::optional<std::pair<int, int>> range) {
      screen->revealBlock(uid, range);
    };
    state = std::make_unique<PageEditorState>(page.uid, *cache, std::move(hooks), values);
    awaitTask(state->openSession());
    ASSERT_NE(state->controller(), nullptr);
    holder = std::make_unique<PageViewController>(page, *rename, *reader);
    titleSaver = std::make_unique<PageTitleSaver>(timers, *holder, *rename, page.uid);
    PageScreenParts parts{.controller = *state->controller(),
                          .saveQueue = state->openEditor()->saveQueue.get(),
                          .titleSaver = *titleSaver};
    screen = std::make_unique<PageScreen>(page, std::move(parts));
    screen->resize(900, 500);
    screen->show();
    QCoreApplication::processEvents();
    drawFrame();
    drawFrame();
    QCoreApplication::processEvents();
  }
  QString flashedText() {
    const auto& flash = state->controller()->flash();
    if (!flash || !flash->range) return {};
    const QTextBlock node = state->controller()->document().blockOf(flash->nodeId);
    return node.text().mid(flash->range->first, flash->range->second - flash->range->first);
  }

  std::unique_ptr<RenamePage> rename;
  std::unique_ptr<PageReader> reader;
  std::unique_ptr<PageViewController> holder;
  std::unique_ptr<PageTitleSaver> titleSaver;
  std::unique_ptr<PageEditorState> state;
  std::unique_ptr<PageScreen> screen;
};

TEST_F(PageSearchRevealTest, APaletteHitFarDownThePageIsScrolledToAndItsWordFlashedAndSelected) {
  const Page page = makePage("Garden");
  std::vector<std::string> lines;
  for (int i = 0; i < 80; ++i) lines.push_back("row " + std::to_string(i) + " of the beds");
  lines.push_back("water the lily pond at dusk");
  body(page, lines);

  const TabRoute route = paletteRoute(page, "lily");
  ASSERT_TRUE(route.blockUid().has_value());
  ASSERT_TRUE(route.range().has_value());
  openScreen(page, route);

  EXPECT_TRUE(state->state().targetRevealed);
  EXPECT_EQ(flashedText(), QStringLiteral("lily"));
  const auto node = state->controller()->nodeForBlockId(*route.blockUid());
  ASSERT_TRUE(node.has_value());
  EXPECT_EQ(state->controller()->flash()->nodeId, *node);
  EXPECT_GT(screen->editor().verticalScrollBar()->value(), 0);
  const QTextCursor selection = screen->editor().textCursor();
  EXPECT_EQ(selection.selectedText(), QStringLiteral("lily"));
  EXPECT_EQ(DocumentNodes::idOf(selection.block()), *node);
}

// A route to a block without a range (a mention result opens at its
// linking block) and ranges that are not valid in the block (past its
// text, empty) leave the caret unselected; only the whole block flashes.
TEST_F(PageSearchRevealTest, NoSelectionWithoutAValidRange) {
  const Page page = makePage("Pond");
  body(page, {"frogs at dusk", "lily pads"});
  const TabRoute hit = paletteRoute(page, "lily");
  ASSERT_TRUE(hit.blockUid().has_value());
  openScreen(page, TabRoute::page(page.uid, *hit.blockUid()));
  struct Case {
    const char* name;
    std::optional<std::pair<int, int>> range;
  };
  for (const Case& c : {Case{"none", std::nullopt}, Case{"past the end", std::pair{5, 40}},
                        Case{"empty", std::pair{2, 2}}, Case{"negative", std::pair{-1, 3}}}) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(screen->revealBlock(*hit.blockUid(), c.range));
    EXPECT_FALSE(screen->editor().textCursor().hasSelection());
    ASSERT_TRUE(state->controller()->flash().has_value());
    EXPECT_FALSE(state->controller()->flash()->range.has_value());
  }
}

}  // namespace
}  // namespace vellumo
