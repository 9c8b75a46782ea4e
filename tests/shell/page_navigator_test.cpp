/*
 * Drives the page navigator over fake page records and a manual clock, and reads the outcome from
 * the tab state. An open looks the page up to choose a page or collection route, then shows it in
 * a preview tab, and a quick repeat turns that tab into a kept one. The same repeat rule is
 * checked for taps on tabs, and opening beside is checked against the width of the pane area.
 */
#include "shell/page_navigator.h"

#include <gtest/gtest.h>

#include "support/await_task.h"
#include "support/recording_log_sink.h"
#include "tabs_world.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using namespace TabsEvents;

struct NavigatorFixture : ::testing::Test, testing::TabsWorld {
  // Tabs are loaded first, since active() needs an active tab to dereference. Only "a" and "c"
  // have records; "b", "ghost" and "z" are unknown to the look-up.
  void SetUp() override {
    tabs.send(LoadTabs{});
    records.pages["a"] = testing::FakePageRecords::page("a");
    records.pages["c"] = testing::FakePageRecords::page("c", "", PageKind::collection);
  }
  const WorkspaceTab& active() const { return *tabs.state().activeTab(); }
  void open(const std::string& uid, bool newTab = false) { testing::awaitTask(navigator.open(uid, newTab)); }
};

TEST_F(NavigatorFixture, ARepeatWithinFourHundredMillisecondsKeepsThePreview) {
  open("a");
  EXPECT_TRUE(active().preview());
  clock.advance(400ms);
  open("a");
  EXPECT_FALSE(active().preview()) << "the second open was a repeat";

  // A third open right after starts afresh: it finds the page shown and
  // only focuses it, without keep.
  open("b");
  EXPECT_TRUE(active().preview());
  clock.advance(401ms);
  open("b");
  EXPECT_TRUE(active().preview()) << "401 ms is too late for a repeat";

  // The open of "a" in a new tab neither counts nor changes the memory, so
  // "b" right after is a repeat of the last "b" and keeps its preview tab.
  clock.advance(10ms);
  open("a", true);
  clock.advance(10ms);
  // The opens of "b" fall at 400, 801 and 821 ms. The last is 421 ms after the first, so it is a
  // repeat only because the late open at 801 ms was remembered too.
  open("b");
  EXPECT_EQ(tabs.state().previewTab(), nullptr);
}

TEST_F(NavigatorFixture, OpensCollectionsAsCollectionsAndUnknownOrFailedLookUpsAsPages) {
  open("c");
  EXPECT_EQ(active().currentRoute(), TabRoute::collection("c"));
  open("ghost");
  EXPECT_EQ(active().currentRoute(), TabRoute::page("ghost"));

  testing::LogCapture log;
  // A failed look-up cannot tell that "c" is a collection, so it opens as a page and leaves one
  // log entry.
  records.failLookups = true;
  open("c");
  EXPECT_EQ(active().currentRoute(), TabRoute::page("c"));
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].rfind("navigator/", 0), 0u);
}

TEST_F(NavigatorFixture, OpenBesideNeedsAPageAndRoomForOneMorePane) {
  open("a");
  tabs.send(KeepTab{active().id()});
  EXPECT_TRUE(navigator.openBeside(testing::FakePageRecords::page("b"))) << "unbounded before the first layout";
  ASSERT_EQ(active().panes().size(), 2u);

  struct Case {
    double width;
    bool opens;
  };
  // The tab already has two panes, so this asks about a third: 961.4 is still too narrow and 961.5
  // is enough.
  for (const Case c : {Case{900, false}, Case{961.4, false}, Case{961.5, true}, Case{962, true}}) {
    navigator.setPaneAreaWidth(c.width);
    EXPECT_EQ(navigator.besideBlockReason("z").has_value(), !c.opens) << c.width;
  }
  navigator.setPaneAreaWidth(900);
  EXPECT_EQ(navigator.besideBlockReason("a"), std::nullopt) << "a shown page is only focused";
  EXPECT_TRUE(navigator.openBeside(testing::FakePageRecords::page("a")));
  EXPECT_EQ(active().activePaneIndex(), 0u);
  EXPECT_FALSE(navigator.openBeside(testing::FakePageRecords::page("z")));
  EXPECT_EQ(active().panes().size(), 2u);

  tabs.send(NewTab{});
  tabs.send(OpenRoute{TabRoute::trash()});
  EXPECT_EQ(navigator.besideBlockReason("z"), PageNavigator::BesideBlock::notAPage);
  EXPECT_FALSE(navigator.openBeside(testing::FakePageRecords::page("z")));
  tabs.send(NewTab{});
  // The area is still 900 wide, but the new tab has no page to sit beside, so the collection opens
  // in the tab itself.
  EXPECT_TRUE(navigator.openBeside(testing::FakePageRecords::page("c", "", PageKind::collection)));
  EXPECT_EQ(active().currentRoute(), TabRoute::collection("c"));
}

TEST_F(NavigatorFixture, TabTapsAndEditsKeepAPreviewTab) {
  open("a");
  const std::string previewId = active().id();
  tabs.send(NewTab{});
  const std::string otherId = active().id();

  navigator.onTabTap(previewId);
  EXPECT_EQ(tabs.state().activeTabId, previewId);
  clock.advance(100ms);
  navigator.onTabTap(otherId);
  EXPECT_TRUE(tabs.state().tabWithId(previewId)->preview()) << "taps on two tabs are no repeat";
  // This tap comes at 100 ms and the next at 400 ms, so the two are 300 ms apart with no other tab
  // between them.
  navigator.onTabTap(previewId);
  clock.advance(300ms);
  navigator.onTabTap(previewId);
  EXPECT_FALSE(tabs.state().tabWithId(previewId)->preview());

  open("b");
  EXPECT_TRUE(active().preview());
  navigator.keepPreviewIfShowing("a");
  EXPECT_TRUE(active().preview()) << "another page was edited";
  navigator.keepPreviewIfShowing("b");
  EXPECT_FALSE(active().preview());
}

}  // namespace
}  // namespace vellumo
