// Opening a page beside the current tab: opened when there is room beside
// a page, refused with the reason as an info notice otherwise, and nothing
// at all without a navigator.
#include <gtest/gtest.h>

#include "pages/open_beside_action.h"
#include "pages/page_notice.h"

namespace vellumo {
namespace {

// Checks when a page may open beside the current tab, using hand-made workspace descriptions
// instead of a window. Each case runs the action with a fresh notice recorder and a callback that
// records the opened page, so the returned answer, the opening and the notice are checked against
// each other.
class BesideNotices final : public PageNoticeSink {
 public:
  std::vector<PageNotice> shown;
  void show(QObject*, PageNotice notice) override { shown.push_back(std::move(notice)); }
};

TEST(OpenBesideActionTest, OpensBesideOrSaysWhyNot) {
  using Destination = BesideWorkspace::Destination;
  const OpenBesideTexts texts{"There's no room for another page", "Only beside a page or collection"};
  struct Case {
    const char* name;
    BesideWorkspace workspace;
    bool withNavigator;
    bool opened;
    // Null means that no notice at all may appear.
    const char* notice;
  };
  // The case that succeeds. The others copy it and change only what should make the action refuse.
  const BesideWorkspace roomy{.hasActiveTab = true, .activeDestination = Destination::page, .paneCount = 1,
                              .paneAreaWidth = 1200};
  BesideWorkspace trash = roomy;
  trash.activeDestination = Destination::other;
  BesideWorkspace narrow = roomy;
  // Both values change: two panes already share 700 instead of one pane having 1200, which leaves
  // no room for another.
  narrow.paneCount = 2;
  narrow.paneAreaWidth = 700;
  const std::vector<Case> cases = {
      {"room beside a page", roomy, true, true, nullptr},
      {"the trash is shown", trash, true, false, "Only beside a page or collection"},
      {"no room left", narrow, true, false, "There's no room for another page"},
      {"no navigator", roomy, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BesideNotices notices;
    std::vector<std::string> opened;
    const std::function<void(const Page&)> open = [&](const Page& p) { opened.push_back(p.uid); };
    const Page page{.uid = "p1", .title = "Plan"};
    // Without a navigator the nullptr turns into an empty std::function, and the action has to
    // notice that before calling it.
    EXPECT_EQ(OpenBesideAction::run(page, c.workspace, c.withNavigator ? open : nullptr, notices, nullptr, texts),
              c.opened);
    EXPECT_EQ(opened, c.opened ? std::vector<std::string>{"p1"} : std::vector<std::string>{});
    // An ASSERT, because the lines below read the first notice.
    ASSERT_EQ(notices.shown.size(), c.notice ? 1u : 0u);
    if (c.notice) {
      EXPECT_EQ(notices.shown[0].text, c.notice);
      EXPECT_EQ(notices.shown[0].kind, PageNoticeKind::info);
    }
  }
}

}  // namespace
}  // namespace vellumo
