// Real page panes in the workspace screen, over a real database and the
// real editor cache: page after page opened in the preview tab, and tabs
// closed, while the editors the leaving panes showed are closed at once
// and the panes themselves go after the current event.
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include "editor/engine/open_editor_cache.h"
#include "editor/ui/editor_viewport.h"
#include "editor/ui/page_editor_view.h"
#include "pages/page_pane_fixture.h"
#include "shell/ui/workspace_pane_area.h"
#include "shell/ui/workspace_pane_host.h"
#include "shell/ui/workspace_shell_screen.h"
#include "support/settle_events.h"
#include "workspace_screen_parts.h"

namespace vellumo {
namespace {

using testing::settleEvents;

class PreviewTabPagesTest : public testing::PagePaneFixture, public testing::WorkspaceScreenParts {
 protected:
  PreviewTabPagesTest() : WorkspaceScreenParts(timers) {}
  void SetUp() override {
    keepReadingPositions = true;
    PagePaneFixture::SetUp();
    startTabs(*db, clock);
    screens.add(
        TabRouteKind::page,
        [this](const TabRoute& route, const PaneToolbar& toolbar, QWidget* parent) -> PaneContent* {
          const std::string uid = route.uid().value_or(std::string());
          return new PagePane(deps(uid), {}, PagePaneRequest{.pageUid = uid}, toolbar, parent);
        },
        [](PaneContent&, const TabRoute&) {});
    WorkspaceShellDeps shell{*tabs, *navigator, layout, screens};
    shell.window = &window;
    shell.editors = cache.get();
    shell.locked = [] { return false; };
    screen = std::make_unique<WorkspaceShellScreen>(std::move(shell));
    screen->resize(1400, 900);
    screen->show();
    tabs->send(TabsEvents::LoadTabs{});
    waitUntil([this] { return tabs->state().loaded; });
  }
  void TearDown() override {
    screen.reset();
    settleEvents();
    stopTabs();
    PagePaneFixture::TearDown();
  }

  // A page with text, a to-do and a mention of `mentioned`.
  Page pageWithBlocks(const std::string& title, const std::string& mentioned) {
    const Page page = makePage(title);
    body(page, {"Notes on " + title, "More"});
    sql("UPDATE blocks SET type = 'task' WHERE page_uid = ? AND sort_key = ?",
        {page.uid, testing::numbered("a", 11)});
    sql("UPDATE blocks SET text = ? WHERE page_uid = ? AND sort_key = ?",
        {std::string(R"([{"t":"See "},{"p":")") + mentioned + R"("}])", page.uid, testing::numbered("a", 10)});
    return page;
  }
  // What the workspace deleted after the current event goes (outside an
  // event loop Qt runs deferred deletes only when asked).
  static void runDeferredDeletes() {
    settleEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settleEvents();
  }
  // The page pane the active tab shows, once its editor is on screen.
  PagePane* shownPane(const Page& page) {
    PagePane* shown = nullptr;
    waitUntil([&] {
      const WorkspaceTab* tab = tabs->state().activeTab();
      WorkspacePaneHost* host = tab ? screen->paneArea()->host(tab->panes().front().id) : nullptr;
      auto* pane = host ? dynamic_cast<PagePane*>(host->content()) : nullptr;
      if (!pane || pane->pageUid() != page.uid || !pane->screen() || !pane->screen()->editor().isVisible()) return false;
      shown = pane;
      return true;
    });
    return shown;
  }

  std::unique_ptr<WorkspaceShellScreen> screen;
};

TEST_F(PreviewTabPagesTest, PageAfterPageInThePreviewTabEachLeavingPaneGoesSafely) {
  const Page alpha = pageWithBlocks("Alpha", std::string(32, 'b'));
  const Page beta = pageWithBlocks("Beta", alpha.uid);
  const Page gamma = pageWithBlocks("Gamma", beta.uid);
  std::size_t tabCount = 0;
  for (const Page* page : {&alpha, &beta, &gamma, &alpha, &beta}) {
    SCOPED_TRACE(page->title);
    // Nothing left to save: the editor of the page that leaves closes at
    // once, before its pane goes.
    testing::awaitTask(cache->flushAll());
    tabs->send(TabsEvents::OpenRoute{TabRoute::page(page->uid)});
    QPointer<PagePane> shown = shownPane(*page);
    ASSERT_FALSE(shown.isNull());
    if (tabCount == 0) tabCount = tabs->state().tabs.size();
    EXPECT_EQ(tabs->state().tabs.size(), tabCount);  // the one preview tab, replaced
    // Only the shown page keeps its editor loaded; the pane that left is
    // gone after the event.
    waitUntil([&] { return cache->loadedCount() == 1; });
    EXPECT_TRUE(cache->hasLoadedEditor(page->uid));
    runDeferredDeletes();
    EXPECT_EQ(screen->findChildren<PagePane*>().size(), 1u);
  }
}

TEST_F(PreviewTabPagesTest, APageLeftInThePreviewTabOpensAgainWhereItWasLeft) {
  const Page long_ = makePage("Long read");
  std::vector<std::string> texts;
  for (int i = 0; i < 80; ++i) texts.push_back("Paragraph " + std::to_string(i));
  body(long_, texts);
  const Page other = pageWithBlocks("Other", long_.uid);
  tabs->send(TabsEvents::OpenRoute{TabRoute::page(long_.uid)});
  PagePane* pane = shownPane(long_);
  ASSERT_NE(pane, nullptr);
  PageEditorView& editor = pane->screen()->editor();
  waitUntil([&] { return editor.verticalScrollBar()->maximum() > 0; });
  editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->maximum() / 2);
  const std::optional<std::string> leftAt = EditorViewport::firstVisibleBlockUid(editor);
  ASSERT_TRUE(leftAt.has_value());
  ASSERT_NE(*leftAt, storedBlocks(long_.uid).front().uid);

  testing::awaitTask(cache->flushAll());
  tabs->send(TabsEvents::OpenRoute{TabRoute::page(other.uid)});
  ASSERT_NE(shownPane(other), nullptr);
  runDeferredDeletes();
  ReadingPositions positions(*meta, clock);
  EXPECT_EQ(testing::awaitTask(positions.load(long_.uid)), leftAt);
}

TEST_F(PreviewTabPagesTest, ClosingTheTabsOfPagesLetsTheirPanesGoSafely) {
  const Page alpha = pageWithBlocks("Alpha", std::string(32, 'b'));
  const Page beta = pageWithBlocks("Beta", alpha.uid);
  for (const Page* page : {&alpha, &beta}) {
    tabs->send(TabsEvents::OpenRoute{TabRoute::page(page->uid), /*newTab=*/true});
    ASSERT_NE(shownPane(*page), nullptr);
  }
  while (tabs->state().tabs.size() > 1) {
    testing::awaitTask(cache->flushAll());
    tabs->send(TabsEvents::CloseTab{tabs->state().activeTab()->id()});
    runDeferredDeletes();
  }
  // The tab left shows Alpha or nothing.
  waitUntil([&] { return cache->loadedCount() <= 1; });
  runDeferredDeletes();
  EXPECT_LE(screen->findChildren<PagePane*>().size(), 1u);
}

}  // namespace
}  // namespace vellumo
