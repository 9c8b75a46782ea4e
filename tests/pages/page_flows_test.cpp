// The page screen flows: when the title is saved, the page-view holder's
// rename and recount, the move with its undo, and the trash screen's writes.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "pages/move_page_flow.h"
#include "pages/page_title_saver.h"
#include "pages/page_view_controller.h"
#include "pages/trash_flows.h"
#include "store/write/attachment_store.h"
#include "store/write/attachment_sweep.h"
#include "store/page_fakes.h"
#include "store/pages_fixture.h"
#include "store/pages/page_reader.h"
#include "store/pages/page_updater.h"
#include "store/pages/purge_trash.h"
#include "store/pages/record_page_visit.h"
#include "store/pages/rename_page.h"
#include "ui_services/ui_action.h"
#include "support/recording_log_sink.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using namespace std::chrono_literals;

// Runs the controllers behind the page screen over a real database and checks both the state they
// report and the rows they leave. A test sends an event to a holder, saver or flow, which writes
// through the store's operations; some sends are awaited, others finish later and are polled with
// waitUntil. Title waits and visit times come from the fixture's clock and move only when a test
// advances it. Error notices land in a recording host. The store operations kept in the fixture
// outlive the controllers, which are locals of the test bodies.
class FlowsRecordingHost final : public ActionHost {
 public:
  void notifyError(QObject*, std::optional<std::string> text) override { errors.push_back(text); }
  std::vector<std::optional<std::string>> errors;
};

// Gives PurgeTrash a sweep that ends at once with 0, so emptying the trash in a test leaves
// attachment files alone.
class NoSweep final : public AttachmentSweep {
 public:
  QCoro::Task<int> sweep() override { co_return 0; }
};

class PageFlowsTest : public testing::PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    rename = std::make_unique<RenamePage>(*pages, *unitOfWork);
    mover = std::make_unique<MovePage>(*pages, *unitOfWork);
    reader = std::make_unique<PageReader>(*db);
  }
  // Counts the reports filed under "page", whatever page they concern. The test clears the sink
  // after its makePage so that only later writes are counted.
  std::int64_t renames() {
    std::int64_t n = 0;
    for (const auto& report : sink.reports()) n += report.first == "page" ? 1 : 0;
    return n;
  }

  FlowsRecordingHost host;
  std::unique_ptr<RenamePage> rename;
  std::unique_ptr<MovePage> mover;
  std::unique_ptr<PageReader> reader;
  // The requests carry its address, so it lives in the fixture and outlasts the flows.
  QObject view;
};

TEST_F(PageFlowsTest, TitleSavesOnceAfterTheLastChange) {
  const Page page = makePage("Old");
  testing::ManualTimerSource timers(clock);
  int states = 0;
  PageViewController holder(page, *rename, *reader);
  const Subscription counting = holder.subscribe([&](const PageViewState&) { ++states; });
  std::vector<std::string> shown;
  PageTitleSaver saver(timers, holder, *rename, page.uid);
  const Subscription showing = saver.subscribe([&](const PageTitleSaverState& s) {
    // The saver also reports changes that leave the title alone; comparing with the last entry
    // keeps those out of `shown`.
    if (shown.empty() || shown.back() != s.shownTitle) shown.push_back(s.shownTitle);
  });
  sink.clear();

  // Each change starts the 500 ms wait again. The last one comes at 600 ms, so nothing is saved by
  // 1099 ms and the save starts at 1100 ms, although the first change is long past its own 500 ms.
  saver.send(TitleChanged{"N"});
  timers.advance(300ms);
  saver.send(TitleChanged{"Ne"});
  timers.advance(300ms);
  saver.send(TitleChanged{"New"});
  saver.send(TitleChanged{"New"});  // the same text again: shown once
  timers.advance(499ms);
  EXPECT_TRUE(saver.pending());
  EXPECT_EQ(states, 0);
  timers.advance(1ms);
  // The save has started: until it has landed, a page read before it
  // still holds the old title.
  EXPECT_TRUE(saver.pending());
  // Two separate waits: first the holder has to report the new title, then the saver has to drop
  // its pending mark.
  waitUntil([&] { return states == 1; });
  waitUntil([&] { return !saver.pending(); });
  EXPECT_EQ(reload(page).title, "New");
  EXPECT_EQ(renames(), 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"N", "Ne", "New"}));

  // The holder writes nothing for the title it already holds.
  saver.send(TitleChanged{"New"});
  saver.send(TitleFocusLost{});
  // Gives a write that was wrongly started a chance to run before the count is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(renames(), 1);

  // Losing focus saves at once.
  saver.send(TitleChanged{"Newer"});
  saver.send(TitleFocusLost{});
  waitUntil([&] { return states == 2; });
  EXPECT_EQ(reload(page).title, "Newer");
  // The last change had started a timer; losing focus removed it, so the title can't be saved a
  // second time.
  EXPECT_EQ(timers.pendingCount(), 0u);
}

TEST_F(PageFlowsTest, DisposeSavesWhatIsPendingAndFailuresOnlyCount) {
  const Page page = makePage("Old");
  testing::ManualTimerSource timers(clock);
  // Declared outside the inner block, as the saver's last save still goes through the holder after
  // the saver is gone.
  PageViewController holder(page, *rename, *reader);
  {
    PageTitleSaver saver(timers, holder, *rename, page.uid);
    saver.send(TitleChanged{"Last words"});
  }  // the screen goes away before the wait ends
  // Nobody holds the task of that last save, so the stored row is polled.
  waitUntil([&] { return reload(page).title == "Last words"; });
  EXPECT_EQ(timers.pendingCount(), 0u);

  // A rename of a page that is gone only raises the holder's counter.
  sql("DELETE FROM pages WHERE uid = ?", {page.uid});
  int errors = 0;
  // Built from the copy in `page`, so the missing row is noticed only by the rename.
  PageViewController orphan(page, *rename, *reader);
  const Subscription counting = orphan.subscribe([&](const PageViewState& s) { errors = s.errors; });
  // The send ends normally; the failure is visible in the state alone.
  awaitTask(orphan.send(RenamePageRequested{"x"}));
  EXPECT_EQ(errors, 1);
}

TEST_F(PageFlowsTest, RecountCountsDistinctOtherPages) {
  const Page page = makePage("target");
  const Page a = makePage("a");
  sql("INSERT INTO blocks (uid, page_uid, sort_key, type, created_at, updated_at, hlc) VALUES "
      "('b1', ?, 'a0', 'paragraph', 1, 1, 'h'), ('b2', ?, 'a1', 'paragraph', 1, 1, 'h')",
      {a.uid, a.uid});
  // Two links from two blocks of the same page `a`: counting links would give 2, counting distinct
  // source pages gives 1.
  sql("INSERT INTO links (source_page_uid, source_block_uid, target_page_uid, kind) VALUES "
      "(?, 'b1', ?, 'mention'), (?, 'b2', ?, 'mention')",
      {a.uid, page.uid, a.uid, page.uid});
  PageViewController holder(page, *rename, *reader);
  awaitTask(holder.send(LinkingPagesRecount{}));
  EXPECT_EQ(holder.state().linkingPages, 1);
}

TEST_F(PageFlowsTest, MoveWithUndoRestoresTheExactKey) {
  const Page home = makePage("Home");
  const Page first = makePage("first", home.uid);
  const Page page = makePage("page", home.uid);
  const Page last = makePage("last", home.uid);
  // A title of spaces only, which the notice has to show as "Untitled".
  const Page archive = makePage("  ");
  MovePageFlow flow(*mover, host, {{"Pages", "Untitled"}, "Page moved", "Now in ", "Not into itself", "Not there"});

  // Returns the notice of the latest move. A refused or failed move leaves none, even when the
  // move before it had one; the checks for std::nullopt further down rely on this.
  const auto moveTo = [&](const Page& moved, std::optional<Page> destination) {
    awaitTask(flow.send(MovePageRequested{&view, moved, std::move(destination)}));
    return flow.state().notice;
  };
  const auto notice = moveTo(page, archive);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->text, "Page moved. Now in Untitled.");
  EXPECT_EQ(reload(page).parentUid, archive.uid);
  // Gives the old parent a new child between the move and its undo, so that an undo which appended
  // the page or worked out a new key would be caught by the comparison below.
  makePage("added since", home.uid);
  EXPECT_TRUE(awaitTask(notice->undo()));
  const Page back = reload(page);
  EXPECT_EQ(back.parentUid, home.uid);
  EXPECT_EQ(back.sortKey, page.sortKey);
  // The sort keys are compared as text: the page has to land between its old neighbours again.
  EXPECT_GT(back.sortKey, first.sortKey);
  EXPECT_LT(back.sortKey, last.sortKey);

  const auto toTop = moveTo(reload(page), std::nullopt);
  EXPECT_EQ(toTop->text, "Page moved. Now in Pages.");

  // Refusals get their own notices, other failures the generic one.
  const Page child = makePage("child", home.uid);
  // `child` lies under `home`, so this move would make a page its own ancestor.
  EXPECT_EQ(moveTo(home, child), std::nullopt);
  const Page table = makeCollection("table");
  // A collection is refused as a destination, with a different text from the one above.
  EXPECT_EQ(moveTo(reload(page), table), std::nullopt);
  sql("DELETE FROM pages WHERE uid = ?", {child.uid});
  Page gone = child;
  // A uid that no row has makes the move fail for a reason that is not one of the two refusals, so
  // the host gets an empty text.
  gone.uid = "gone";
  EXPECT_EQ(moveTo(gone, home), std::nullopt);
  // One entry for each of the three failures, in order; the successful moves and the undo added
  // none.
  EXPECT_EQ(host.errors, (std::vector<std::optional<std::string>>{"Not into itself", "Not there", std::nullopt}));
}

TEST_F(PageFlowsTest, RestoreNamesWhereThePageIsBackAndEmptyTrashPurgesAll) {
  PageTrash trash(*pages, *unitOfWork);
  AttachmentStore attachments(*context);
  testing::RecordingSchemaPurge schemas;
  PurgeTrash purge(*pages, *context, attachments, *unitOfWork, clock, schemas, std::make_shared<NoSweep>());
  TrashFlows flows(trash, purge, *reader, host);
  const RestoreTexts texts{{"Pages", "Untitled"}, "Page restored", "It's back in "};

  const Page home = makePage("Home");
  const Page child = makePage("child", home.uid);
  const Page grandchild = makePage("grandchild", child.uid);
  // Takes the pages below along: grandchild is in the trash too without being named.
  awaitTask(trash.moveToTrash(child.uid));
  const auto restore = [&](const Page& page) {
    awaitTask(flows.send(TrashRestoreRequested{&view, page, texts}));
    return flows.state().restoredNotice;
  };
  // The notice names Home, the nearest page above grandchild that was not in the trash, and not
  // its trashed parent.
  EXPECT_EQ(restore(reload(grandchild)), "Page restored. It's back in Home.");
  EXPECT_FALSE(reload(grandchild).isTrashed());

  const Page top = makePage("top");
  awaitTask(trash.moveToTrash(top.uid));
  // A page without a parent is back at the top level, which the texts call "Pages".
  EXPECT_EQ(restore(reload(top)), "Page restored. It's back in Pages.");

  awaitTask(trash.moveToTrash(home.uid));
  awaitTask(trash.moveToTrash(top.uid));
  awaitTask(flows.send(TrashEmptyRequested{}));
  // Counts what was put in the trash, not the rows that went: home and top make 2, while child and
  // grandchild go along with home. Four rows disappear in total.
  EXPECT_EQ(flows.state().emptiedRoots, 2);
  EXPECT_EQ(count("SELECT count(*) AS n FROM pages"), 0);
}

// The holder made for a page uid follows the row: the path is read again
// when the parent changes, not for a new title; a row that goes is the
// not-found state.
TEST_F(PageFlowsTest, AFollowedPageKeepsItsPathAndNoticesItGoing) {
  const Page home = makePage("Home");
  const Page work = makePage("Work");
  const Page page = makePage("Plan", home.uid);
  // Repeats of the same status are dropped, so new titles and paths reported while ready add
  // nothing and the list ends as ready, notFound.
  std::vector<PageViewStatus> statuses;
  // Made from a uid, the holder has no page yet and stays in loading until PageViewStarted makes
  // it read the row.
  PageViewController holder(page.uid, *rename, *reader, *db);
  const Subscription listening = holder.subscribe([&](const PageViewState& s) {
    if (statuses.empty() || statuses.back() != s.status) statuses.push_back(s.status);
  });
  EXPECT_EQ(holder.state().status, PageViewStatus::loading);
  holder.send(PageViewStarted{});
  const auto pathIs = [&](std::vector<std::string> titles) {
    std::vector<std::string> shown;
    for (const Page& ancestor : holder.state().ancestors) shown.push_back(ancestor.title);
    return shown == titles;
  };
  // Waits for both together, as the page may be ready before its ancestors have been read.
  waitUntil([&] { return holder.state().status == PageViewStatus::ready && pathIs({"Home"}); });

  // Goes past the holder, which can learn of the new title only by following the database.
  awaitTask(rename->call("Plan B", page.uid));
  waitUntil([&] { return holder.state().page.title == "Plan B"; });
  EXPECT_TRUE(pathIs({"Home"}));

  awaitTask(mover->call({.newParentUid = work.uid, .pageUid = page.uid}));
  waitUntil([&] { return pathIs({"Work"}); });

  sql("DELETE FROM pages WHERE uid = ?", {page.uid});
  waitUntil([&] { return holder.state().status == PageViewStatus::notFound; });
  EXPECT_TRUE(holder.state().ancestors.empty());
  // The uid stays in the state although the row and the path are gone.
  EXPECT_EQ(holder.state().page.uid, page.uid);
  EXPECT_EQ(statuses, (std::vector<PageViewStatus>{PageViewStatus::ready, PageViewStatus::notFound}));
}

// Opening a page's screen keeps the page's last visit: the first row of a
// screen records it and later rows of the same screen do not, a second
// screen replaces the time, and a page shown from the trash counts only once
// it is restored while shown; the recent list follows the visits.
TEST_F(PageFlowsTest, OpeningAPageRecordsItsLastVisit) {
  const Page plan = makePage("Plan");
  const Page old = makePage("Old");
  PageTrash trash(*pages, *unitOfWork);
  awaitTask(trash.moveToTrash(old.uid));
  RecordPageVisit visits(*pages, *unitOfWork);
  const auto visitOf = [&](const Page& page) {
    return run([uid = page.uid](SqlSession& s) {
      const SqlRows rows = s.select("SELECT opened_at FROM page_visits WHERE page_uid = ?", {uid});
      // -1 stands for no visit at all, which no reading of the clock here gives.
      return rows.empty() ? std::int64_t{-1} : rows.front().integer("opened_at");
    });
  };
  const auto open = [&](const Page& page) {
    auto holder = std::make_unique<PageViewController>(page.uid, *rename, *reader, *db);
    // Has to come before PageViewStarted, since the first row is what records the visit.
    holder->setVisits(visits);
    holder->send(PageViewStarted{});
    waitUntil([&] { return holder->state().status == PageViewStatus::ready; });
    // The caller keeps the holder: its screen counts as open for as long as the holder lives, and
    // that matters for the page restored later.
    return holder;
  };
  const auto recentTitles = [&] {
    std::vector<std::string> titles;
    for (const Page& page : run([](SqlSession& s) { return RecentPages::recentlyVisited(s, 8); })) {
      titles.push_back(page.title);
    }
    return titles;
  };

  const std::int64_t firstOpened = clock.nowMs();
  const auto planScreen = open(plan);
  waitUntil([&] { return visitOf(plan) == firstOpened; });
  // Moves the clock so that a visit recorded again by the rename would show a different time.
  clock.advance(1min);
  awaitTask(rename->call("Plan B", plan.uid));
  waitUntil([&] { return planScreen->state().page.title == "Plan B"; });
  EXPECT_EQ(visitOf(plan), firstOpened);

  const auto planAgain = open(plan);
  waitUntil([&] { return visitOf(plan) == clock.nowMs(); });
  // The second screen replaced the time in the one row instead of adding a row.
  EXPECT_EQ(count("SELECT count(*) AS n FROM page_visits"), 1);

  const auto oldScreen = open(old);
  EXPECT_EQ(visitOf(old), -1);
  EXPECT_EQ(recentTitles(), std::vector<std::string>{"Plan B"});
  clock.advance(1min);
  // Restores the page while its screen is open; the holder sees the row change and records the
  // visit at that moment.
  awaitTask(trash.call(old.uid));
  waitUntil([&] { return visitOf(old) == clock.nowMs(); });
  // Newest first: Old was visited two minutes after the start, Plan B one minute after it.
  EXPECT_EQ(recentTitles(), (std::vector<std::string>{"Old", "Plan B"}));
}

// A visit that cannot be stored is logged under "pages" and goes no
// further.
TEST_F(PageFlowsTest, AVisitThatCannotBeStoredIsOnlyLogged) {
  const Page page = makePage("Plan");
  // Makes the insert of the visit fail while the page itself is still there.
  sql("DROP TABLE page_visits");
  // Created after the setup and before the call, so the single entry expected below is the
  // visit's.
  testing::LogCapture captured;
  RecordPageVisit visits(*pages, *unitOfWork);
  EXPECT_NO_THROW(awaitTask(visits.call(page.uid)));
  const std::vector<std::string> entries = captured.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.front().substr(0, 6), "pages/");
}

// The header's writes: an icon and a cover are stored and shown, none
// removes them, and a page that is gone only raises the error counter.
TEST_F(PageFlowsTest, HeaderValuesAreStoredAndAFailedWriteOnlyCounts) {
  const Page page = makePage("Header");
  PageUpdater updater(*pages, *unitOfWork);
  PageViewController holder(page, *rename, *reader);
  // The icon and cover events write through this updater, so it is set before the first of them is
  // sent.
  holder.setUpdater(updater);

  awaitTask(holder.send(SetPageIcon{"🌱"}));
  awaitTask(holder.send(SetPageCoverValue{"color:green"}));
  EXPECT_EQ(reload(page).icon, std::optional<std::string>("🌱"));
  EXPECT_EQ(reload(page).cover, std::optional<std::string>("color:green"));
  EXPECT_EQ(holder.state().page.cover, std::optional<std::string>("color:green"));

  awaitTask(holder.send(SetPageIcon{std::nullopt}));
  EXPECT_EQ(reload(page).icon, std::nullopt);
  // Removing the icon leaves the cover as it was; each event writes its own value only.
  EXPECT_EQ(reload(page).cover, std::optional<std::string>("color:green"));
  EXPECT_EQ(holder.state().errors, 0);

  sql("DELETE FROM pages WHERE uid = ?", {page.uid});
  // Removing a cover from a row that no longer exists is a failure too, not a silent success: the
  // counter goes from 0 to 1.
  awaitTask(holder.send(SetPageCoverValue{std::nullopt}));
  EXPECT_EQ(holder.state().errors, 1);
}

}  // namespace
}  // namespace vellumo
