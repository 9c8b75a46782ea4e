// The trash, archive and recent lists: row subtitles counted in calendar
// days (across a daylight-saving change too), the watched lists with their
// group counts, the recently opened pages, and deleting for good after a
// confirmation.
#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QDateTime>
#include <QTimeZone>

#include <filesystem>
#include <fstream>
#include <map>

#include "pages/empty_hint.h"
#include "pages/group_age.h"
#include "pages/root_lists.h"
#include "pages/trash_actions.h"
#include "store/engine/db_time.h"
#include "store/pages/page_reader.h"
#include "store/purge_trash_fixture.h"
#include "support/scoped_time_zone.h"
#include "ui_services/ui_action.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// "Deleted 3 days ago", "+2 subpages": English, counted the plain way.
std::string counted(const char* zero, const char* many, int n) {
  // An n of 1 still gives "1 days ago", so the "yesterday" and "tomorrow" texts are separate
  // fields of the struct below. The text in many must contain "{n}": without it find returns npos
  // and replace throws std::out_of_range.
  return n == 0 ? zero : std::string(many).replace(std::string(many).find("{n}"), 3, std::to_string(n));
}

// Each counting text gets a plain number and returns the finished words. moreSubpages counts the
// pages besides the root, so a group of 3 pages reads "+2 subpages".
GroupAgeTexts englishAges() {
  return {.deletedAgo = [](int n) { return counted("Deleted today", "Deleted {n} days ago", n); },
          .deletedYesterday = "Deleted yesterday",
          .removedIn = [](int n) { return counted("removed today", "removed in {n} days", n); },
          .removedTomorrow = "removed tomorrow",
          .archivedAgo = [](int n) { return counted("Archived today", "Archived {n} days ago", n); },
          .archivedYesterday = "Archived yesterday",
          .moreSubpages = [](int n) { return n == 1 ? std::string("+1 subpage") : "+" + std::to_string(n) + " subpages"; }};
}

// A local wall-clock time in Berlin, where summer time began on 29 March
// 2026 at 02:00 and ended on 25 October 2026 at 03:00.
GroupTime berlin(int month, int day, int hour, int minute) {
  // The zone is given here explicitly, so the instant doesn't depend on the zone of the machine.
  // Noon on 28 March is 11:00 UTC and noon on 29 March is 10:00 UTC, which makes the two 23 hours
  // apart.
  const QDateTime local(QDate(2026, month, day), QTime(hour, minute), QTimeZone("Europe/Berlin"));
  return GroupTime(std::chrono::milliseconds(local.toMSecsSinceEpoch()));
}

// split cuts a hint into plain text, a chip for the ⋮ mark and a chip for the action word. The
// word is looked for only after the mark, and a hint without the mark stays one piece of text.
TEST(EmptyHintTest, TheMenuMarkAndTheActionWordBecomeChips) {
  using P = EmptyHintPart;
  struct Case {
    const char* name;
    QString hint;
    QString word;
    std::vector<EmptyHintPiece> pieces;
  };
  // The pieces are compared whole, so an empty text piece before, between or after the chips would
  // fail the last case. In the case before it, the second "Archive" stays inside the closing text,
  // because just one occurrence becomes a chip.
  const std::vector<Case> cases = {
      {"both chips", "On the page, ⋮ → Move to Trash.", "Move to Trash",
       {{P::text, "On the page, "}, {P::menuChip, {}}, {P::text, " → "}, {P::wordChip, "Move to Trash"}, {P::text, "."}}},
      {"no mark: plain", "Move to Trash from the page.", "Move to Trash", {{P::text, "Move to Trash from the page."}}},
      {"the word only before the mark stays plain", "Archive: ⋮ then the menu.", "Archive",
       {{P::text, "Archive: "}, {P::menuChip, {}}, {P::text, " then the menu."}}},
      {"the first occurrence after the mark", "⋮ Archive, Archive", "Archive",
       {{P::menuChip, {}}, {P::text, " "}, {P::wordChip, "Archive"}, {P::text, ", Archive"}}},
      {"nothing around the chips", "⋮Archive", "Archive", {{P::menuChip, {}}, {P::wordChip, "Archive"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EmptyHint::split(c.hint, c.word), c.pieces);
  }
}

// Both subtitles are checked from the same pair of times. Age and remaining days are differences
// between calendar dates, with removal 30 dates after the trashing, so the hours between the two
// moments don't matter.
TEST(GroupAgeTest, SubtitlesCountCalendarDaysInTheLocalZone) {
  // The subtitles take their day borders from the local zone. Without this override the midnight
  // and clock-change cases would depend on where the test runs.
  const testing::ScopedTimeZone zone("Europe/Berlin");
  struct Case {
    const char* name;
    GroupTime trashed;
    GroupTime now;
    std::int64_t count;
    const char* trash;
    const char* archive;
  };
  // From 1 March 08:00 to 30 March 07:00 only 28 days and 22 hours pass, yet the dates are 29
  // apart, so dividing by 24 hours would give 28. The count to removal stops at today when the
  // purge is overdue (35 days gone). With the clock set back two days the age stops at today,
  // while the removal date of 10 July is still 32 days off.
  const std::vector<Case> cases = {
      {"a moment ago", berlin(6, 10, 9, 0), berlin(6, 10, 9, 5), 1, "Deleted today · removed in 30 days",
       "Archived today"},
      {"twenty minutes, over midnight", berlin(6, 10, 23, 50), berlin(6, 11, 0, 10), 1,
       "Deleted yesterday · removed in 29 days", "Archived yesterday"},
      {"23 hours over the spring change", berlin(3, 28, 12, 0), berlin(3, 29, 12, 0), 1,
       "Deleted yesterday · removed in 29 days", "Archived yesterday"},
      {"25 hours over the autumn change", berlin(10, 24, 23, 30), berlin(10, 25, 23, 30), 1,
       "Deleted yesterday · removed in 29 days", "Archived yesterday"},
      {"the day before the purge", berlin(3, 1, 8, 0), berlin(3, 30, 7, 0), 1,
       "Deleted 29 days ago · removed tomorrow", "Archived 29 days ago"},
      {"the purge day", berlin(3, 1, 8, 0), berlin(3, 31, 7, 0), 1, "Deleted 30 days ago · removed today",
       "Archived 30 days ago"},
      {"an overdue purge", berlin(3, 1, 8, 0), berlin(4, 5, 7, 0), 1, "Deleted 35 days ago · removed today",
       "Archived 35 days ago"},
      {"a clock set back", berlin(6, 10, 9, 0), berlin(6, 8, 9, 0), 1, "Deleted today · removed in 32 days",
       "Archived today"},
      {"one subpage along", berlin(6, 10, 9, 0), berlin(6, 12, 9, 0), 2,
       "Deleted 2 days ago · removed in 28 days · +1 subpage", "Archived 2 days ago · +1 subpage"},
      {"two subpages along", berlin(6, 10, 9, 0), berlin(6, 12, 9, 0), 3,
       "Deleted 2 days ago · removed in 28 days · +2 subpages", "Archived 2 days ago · +2 subpages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GroupAge::trashSubtitle(c.trashed, c.count, c.now, englishAges()), c.trash);
    EXPECT_EQ(GroupAge::archiveSubtitle(c.trashed, c.count, c.now, englishAges()), c.archive);
  }
  // Thirty days on, at the same wall-clock time, across the spring change.
  EXPECT_EQ(GroupAge::addDays(berlin(3, 20, 10, 0), 30), berlin(4, 19, 10, 0));
}

// Keeps the errors that would be shown to the user, so that a test can require that there were
// none.
class RecordingHost final : public ActionHost {
 public:
  void notifyError(QObject*, std::optional<std::string> text) override { errors.push_back(text); }
  std::vector<std::optional<std::string>> errors;
};

// Keeps just the text of each notice, in the order shown.
class RecordingNotices final : public PageNoticeSink {
 public:
  void show(QObject*, PageNotice notice) override { shown.push_back(notice.text); }
  std::vector<std::string> shown;
};

// Adds the reader, the archive action and the recorders to the purge fixture, which supplies the
// database, the clock and the trash and purge actions.
class TrashArchiveTest : public testing::PurgeTrashTest {
 protected:
  void SetUp() override {
    // The base must be set up first: the two objects made below take db, pages and unitOfWork from
    // it.
    PurgeTrashTest::SetUp();
    reader = std::make_unique<PageReader>(*db);
    archive = std::make_unique<ArchivePages>(*pages, *unitOfWork);
  }
  // Builds the actions with a dialog that gives a fixed answer. The dialog is a coroutine lambda,
  // and its captures live in the lambda object rather than in the coroutine frame, so the returned
  // TrashActions has to stay alive until the task has finished.
  TrashActions actionsAnswering(bool confirm) {
    return TrashActions(*purge, *reader, host, notices,
                        [this, confirm](ConfirmQuestion question) -> QCoro::Task<bool> {
                          // Recorded before the wait, so the question can be checked even when the
                          // screen closes before the answer.
                          asked.push_back(question);
                          // The user takes a moment to answer.
                          co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                          co_return confirm;
                        },
                        texts());
  }
  // The number is worked into both messages, so a test can read from the text how many pages the
  // action counted.
  static TrashActionTexts texts() {
    return {.emptyQuestion = "Empty the Trash?",
            .emptyMessage = [](int n) { return std::to_string(n) + " pages will be gone for good."; },
            .emptyConfirm = "Empty",
            .emptied = "Trash emptied",
            .deleteQuestion = "Delete forever?",
            .deleteMessage = [](int n) { return "The page and its subpages (" + std::to_string(n) + " in all)"; },
            .deleteConfirm = "Delete",
            .deleted = "Deleted forever",
            .cancel = "Cancel"};
  }
  // Gives one "title:count" string per group in list order, so a single comparison covers order,
  // roots and group sizes. A list that is still loading gives the same empty result as an empty
  // trash, so wait here only for non-empty results.
  std::vector<std::string> trashRoots(const TrashListHolder& holder) {
    std::vector<std::string> titles;
    for (const TrashGroup& group : holder.state().groups.value_or(std::vector<TrashGroup>{})) {
      titles.push_back(group.root.title + ":" + std::to_string(group.groupCount));
    }
    return titles;
  }

  std::unique_ptr<PageReader> reader;
  std::unique_ptr<ArchivePages> archive;
  RecordingHost host;
  RecordingNotices notices;
  // Questions from all the actions a test builds, in the order asked.
  std::vector<ConfirmQuestion> asked;
  // Stands for the screen that opened the dialog, and lives as long as the fixture.
  QObject view;
};

// The holders are created before any page exists, so what they show later must come from following
// the writes. Updates arrive through the event loop, which is why the checks wait for a state
// instead of reading it straight after a write.
TEST_F(TrashArchiveTest, TheListsFollowEveryWriteNewestFirstWithTheirGroupCounts) {
  TrashListHolder trashList(*db);
  ArchiveListHolder archiveList(*db);
  EXPECT_FALSE(trashList.state().groups.has_value());  // loading
  waitUntil([&] { return trashList.state().groups && archiveList.state().groups; });
  EXPECT_TRUE(trashList.state().groups->empty());

  const Page a = makePage("A");
  makePage("A1", a.uid);
  makePage("A2", a.uid);
  const Page b = makePage("B");
  const Page kept = makePage("Kept");
  awaitTask(trash->moveToTrash(a.uid));
  // The clock moves only when told to. Without the steps the groups would share one trash time and
  // newest first would not settle their order.
  clock.advance(std::chrono::minutes(1));
  awaitTask(trash->moveToTrash(b.uid));
  clock.advance(std::chrono::minutes(1));
  awaitTask(archive->archive(kept.uid));
  makePage("Kept child", kept.uid);
  awaitTask(archive->archive(kept.uid));  // the new child joins the group; the roots stay the same
  // A counts 3, itself with A1 and A2, and comes after B, which was trashed a minute later.
  waitUntil([&] { return trashRoots(trashList) == std::vector<std::string>{"B:1", "A:3"}; });
  waitUntil([&] { return archiveList.state().groups && archiveList.state().groups->size() == 1 &&
                         archiveList.state().groups->at(0).groupCount == 2; });

  // An archived group that goes to the trash leaves the archive.
  awaitTask(trash->moveToTrash(kept.uid));
  waitUntil([&] { return archiveList.state().groups && archiveList.state().groups->empty(); });
  waitUntil([&] { return trashRoots(trashList) == std::vector<std::string>{"Kept:2", "B:1", "A:3"}; });
}

// The expected list is worked out here from the same visit times and compared with the holder
// after each change. This checks the order, the limit and the refilling together.
TEST_F(TrashArchiveTest, TheRecentListHoldsTheFiftyNewestLivePagesAndFollowsTrashAndRestore) {
  RecentListHolder recent(*db);
  EXPECT_FALSE(recent.state().groups.has_value());  // loading
  waitUntil([&] { return recent.state().groups.has_value(); });
  EXPECT_TRUE(recent.state().groups->empty());

  // 53 visited pages; the two newest share one visit time.
  std::vector<Page> visited;
  std::map<std::string, std::int64_t> openedAt;
  for (int i = 0; i < 53; ++i) {
    visited.push_back(makePage(testing::numbered("Seen ", i)));
    // Pages 0 to 51 get the times 1000 to 1051, and page 52 is held at 1051 too. The top two can
    // then be told apart by uid alone.
    openedAt[visited.back().uid] = 1000 + std::min(i, 51);
    sql("INSERT INTO page_visits (page_uid, opened_at) VALUES (?, ?)", {visited.back().uid, openedAt[visited.back().uid]});
  }
  // The uids as the holder has them now, empty while it is loading.
  const auto listed = [&] {
    std::vector<std::string> uids;
    for (const RecentPage& page : recent.state().groups.value_or(std::vector<RecentPage>{})) uids.push_back(page.page.uid);
    return uids;
  };
  // Newest first, equal times by uid, the oldest beyond the limit left out.
  const auto newest = [&](std::vector<Page> candidates) {
    // Sorts its own copy, so the order in which pages are handed in has no effect. The uid decides
    // between equal times, which keeps the expected order unique.
    std::sort(candidates.begin(), candidates.end(), [&](const Page& a, const Page& b) {
      const std::int64_t x = openedAt[a.uid], y = openedAt[b.uid];
      return x != y ? x > y : a.uid < b.uid;
    });
    std::vector<std::string> uids;
    for (std::size_t i = 0; i < candidates.size() && i < std::size_t(RecentListHolder::kLimit); ++i) {
      uids.push_back(candidates[i].uid);
    }
    return uids;
  };
  waitUntil([&] { return listed().size() == 50u; });
  // Of the 53 visits the three oldest, pages 0, 1 and 2, fall outside the limit of 50.
  EXPECT_EQ(listed(), newest(visited));
  EXPECT_EQ(recent.state().groups->front().openedAt, DbTime::fromMillis(1051));

  // Trashed, archived and template pages leave the list; their visits stay.
  const Page gone = visited[10];
  const Page shelved = visited[20];
  awaitTask(trash->moveToTrash(gone.uid));
  awaitTask(archive->archive(shelved.uid));
  sql("UPDATE pages SET is_template = 1 WHERE uid = ?", {visited[30].uid});
  std::vector<Page> live = visited;
  // Three of the 53 go, which leaves exactly 50. The expected list therefore reaches down to page
  // 0, which was cut off before.
  std::erase_if(live, [&](const Page& p) { return p.uid == gone.uid || p.uid == shelved.uid || p.uid == visited[30].uid; });
  waitUntil([&] { return listed() == newest(live); });
  EXPECT_EQ(listed().back(), visited[0].uid);  // the oldest came in to fill the list

  // Restored, the page is back in its place.
  awaitTask(trash->call(gone.uid));
  // Now 51 pages are live, so page 0 drops out again and the restored page returns to the place
  // its time of 1010 gives it. Adding it at the end is fine because newest sorts.
  live.push_back(gone);
  waitUntil([&] { return listed() == newest(live); });
}

// The snapshot is taken after the trashing and compared after both refusals, so a partial delete
// would show as well. Only then is the trash really emptied.
TEST_F(TrashArchiveTest, DeletingForGoodAsksFirstAndADismissalOrAGoneScreenKeepsEverything) {
  const Page a = makePage("A");
  makePage("A1", a.uid);
  const Page b = makePage("B");
  awaitTask(trash->moveToTrash(a.uid));
  clock.advance(std::chrono::minutes(1));
  awaitTask(trash->moveToTrash(b.uid));
  const std::vector<TrashGroup> listed = awaitTask(reader->trashGroups());
  ASSERT_EQ(listed.size(), 2u);

  const std::string before = snapshot();
  // The temporary actions live until the end of the full statement, which covers the whole wait
  // for the dialog.
  EXPECT_FALSE(awaitTask(actionsAnswering(false).confirmEmptyTrash(&view, listed)));
  {
    auto gone = std::make_unique<QObject>();
    const QPointer<QObject> pointer = gone.get();
    // Held by name because the task is awaited in a later statement. A temporary would be gone
    // while the dialog coroutine still uses its captures.
    TrashActions actions = actionsAnswering(true);
    auto task = actions.confirmDeleteGroup(pointer, listed[0]);
    // The QPointer turns null here. The dialog would answer yes, so the false result comes from
    // the missing screen and not from the answer.
    gone.reset();  // the screen closes while the question is open
    EXPECT_FALSE(awaitTask(std::move(task)));
  }
  EXPECT_EQ(snapshot(), before);
  // The 3 pages are A, A1 and B: the count covers whole groups, not the two roots.
  EXPECT_EQ(asked.at(0), (ConfirmQuestion{"Empty the Trash?", "3 pages will be gone for good.", "Empty", "Cancel"}));
  // The newest group comes first, so listed[0] is B, which has no subpages.
  EXPECT_EQ(asked.at(1).message, "The page and its subpages (1 in all)");

  // A group trashed after the dialog opened goes too.
  const Page late = makePage("Late");
  awaitTask(trash->moveToTrash(late.uid));
  // The list passed in is the old one without Late, yet the page table must be empty afterwards.
  EXPECT_TRUE(awaitTask(actionsAnswering(true).confirmEmptyTrash(&view, listed)));
  EXPECT_TRUE(awaitTask(reader->trashGroups()).empty());
  EXPECT_EQ(count("SELECT count(*) AS n FROM pages"), 0);
  // A single notice shows that the two refused attempts above announced nothing.
  EXPECT_EQ(notices.shown, std::vector<std::string>{"Trash emptied"});
  EXPECT_TRUE(host.errors.empty());
}

// Two trashed pages own one stored file each, so the test sees whether the delete keeps to the
// chosen group in both the database and the file store.
TEST_F(TrashArchiveTest, DeletingOneGroupTakesItsFilesAndLeavesTheRest) {
  const Page gone = makePage("Gone");
  const Page other = makePage("Other");
  // The 64 repeated letters are the attachment's hash and also the stem of its stored file name,
  // which ties the row to the file.
  addAttachment("att-gone", gone.uid, std::string(64, 'a'));
  addAttachment("att-other", other.uid, std::string(64, 'b'));
  writeFile(storedFile(std::string(64, 'a') + ".png"));
  writeFile(storedFile(std::string(64, 'b') + ".png"));
  awaitTask(trash->moveToTrash(gone.uid));
  awaitTask(trash->moveToTrash(other.uid));
  const std::vector<TrashGroup> groups = awaitTask(reader->trashGroups());
  // The clock doesn't move between the two trashings, so the order of the groups can't be relied
  // on and the group is picked by uid.
  const TrashGroup& goneGroup = groups.at(0).root.uid == gone.uid ? groups.at(0) : groups.at(1);
  EXPECT_TRUE(awaitTask(actionsAnswering(true).confirmDeleteGroup(&view, goneGroup)));
  // The files are removed by a sweep that runs apart from the awaited delete. Checking the disk
  // before it has finished could still find the file.
  waitForSweeps(1);
  EXPECT_FALSE(load(gone.uid).has_value());
  EXPECT_TRUE(load(other.uid).has_value());
  EXPECT_FALSE(std::filesystem::exists(storedFile(std::string(64, 'a') + ".png")));
  EXPECT_TRUE(std::filesystem::exists(storedFile(std::string(64, 'b') + ".png")));
  EXPECT_EQ(notices.shown, std::vector<std::string>{"Deleted forever"});
}

}  // namespace
}  // namespace vellumo
