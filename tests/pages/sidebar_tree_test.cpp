// The sidebar's state holder on a real database: the remembered expansion
// (read leniently, written sorted, written only on a change), the tree
// query's levels, flags and counts, the pinned and recent lists and the
// trash and archive sizes, stored parents that run in a circle, and queries
// that fail.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>

#include "kits/tessary/tree/ty_tree_rows.h"
#include "pages/child_pages_list.h"
#include "pages/sidebar_tree_controller.h"
#include "pages/sidebar_tree_index.h"
#include "store/pages/archive_pages.h"
#include "store/pages/page_trash.h"
#include "store/pages_fixture.h"
#include "store/sqlite_cli.h"
#include "support/fake_preference_store.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using Uids = std::vector<std::string>;

Uids treeUids(const SidebarTreeState& state) {
  Uids uids;
  for (const PageTreeItem& item : *state.rows) uids.push_back(item.page.uid);
  return uids;
}

class SidebarTreeTest : public testing::PagesTest {
 protected:
  void TearDown() override {
    controller.reset();
    PagesTest::TearDown();
  }
  SidebarTreeController& start() {
    controller = std::make_unique<SidebarTreeController>(*db, prefs);
    awaitTask(controller->send(SidebarLoadRequested{}));
    waitUntil([&] { return controller->state().status == SidebarStatus::ready; });
    return *controller;
  }
  // Waits for the tree to hold exactly `uids` (in any order).
  void waitForTree(Uids uids) {
    std::sort(uids.begin(), uids.end());
    waitUntil([&] {
      Uids now = treeUids(controller->state());
      std::sort(now.begin(), now.end());
      return now == uids;
    });
  }
  static std::string encodeSet(const std::set<std::string>& uids) {
    return SidebarTreeController::encodeExpanded(uids);
  }
  void expand(const std::string& uid, bool expanded = true) {
    awaitTask(controller->send(SidebarNodeExpanded{uid, expanded}));
  }

  testing::FakePreferenceStore prefs;
  std::unique_ptr<SidebarTreeController> controller;
};

TEST_F(SidebarTreeTest, StoredExpansionIsReadLeniently) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    bool readFails;
    std::set<std::string> expanded;
  };
  const std::vector<Case> cases = {
      {"absent", std::nullopt, false, {}},
      {"empty text", "", false, {}},
      {"not JSON", "[\"a\",", false, {}},
      {"an object", R"({"a": true})", false, {}},
      {"texts among other values", R"(["x", 3, null, ["y"], "w"])", false, {"w", "x"}},
      {"a failing read", R"(["x"])", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs.values.clear();
    prefs.failingReads.clear();
    if (c.stored) prefs.values[SidebarTreeController::kExpandedKey] = *c.stored;
    if (c.readFails) prefs.failingReads.insert(SidebarTreeController::kExpandedKey);
    EXPECT_EQ(start().state().expanded, c.expanded);
  }
}

TEST_F(SidebarTreeTest, TreeHoldsRootsAndTheChildrenOfExpandedPages) {
  const Page a = makePage("a");
  const Page b = makePage("b");
  const Page a1 = makePage("a1", a.uid);
  const Page a11 = makePage("a11", a1.uid);
  const Page b1 = makePage("b1", b.uid);
  // An entry and a template never show as children; the collection counts
  // its live entries only.
  const Page table = makeCollection("table", b.uid);
  makeEntry(table, "entry 1");
  makeEntry(table, "entry 2");
  makeEntry(table, "template", true);

  // a1 is remembered expanded while a is collapsed: its children are read
  // but the index reaches them through a only once a is expanded.
  prefs.values[SidebarTreeController::kExpandedKey] = encodeSet({a1.uid});
  start();
  waitForTree({a.uid, b.uid, a11.uid});
  {
    const SidebarTreeIndex index = SidebarTreeIndex::build(*controller->state().rows);
    ASSERT_EQ(index.roots.size(), 2u);
    EXPECT_TRUE(index.roots[0]->hasChildren);
    EXPECT_TRUE(index.childrenOf(a.uid).empty());
    ASSERT_EQ(index.childrenOf(a1.uid).size(), 1u);
    EXPECT_FALSE(index.childrenOf(a1.uid)[0]->hasChildren);
  }

  expand(a.uid);
  expand(b.uid);
  waitForTree({a.uid, b.uid, a1.uid, a11.uid, b1.uid, table.uid});
  const SidebarTreeIndex index = SidebarTreeIndex::build(*controller->state().rows);
  const PageTreeItem* tableItem = index.find(table.uid);
  ASSERT_NE(tableItem, nullptr);
  EXPECT_EQ(tableItem->entryCount, 2);
  EXPECT_FALSE(tableItem->hasChildren);
  EXPECT_EQ(index.find(b1.uid)->entryCount, 0);

  // Collapsing drops the level again.
  expand(b.uid, false);
  waitForTree({a.uid, b.uid, a1.uid, a11.uid});
}

TEST_F(SidebarTreeTest, ExpansionIsSavedSortedAndOnlyWhenItChanges) {
  const Page a = makePage("a");
  start();
  struct Step {
    const char* uid;
    bool expanded;
    const char* stored;
    int writes;
  };
  const std::vector<Step> steps = {
      {"b", true, R"(["b"])", 1},
      {"a", true, R"(["a","b"])", 2},
      {"a", true, R"(["a","b"])", 2},   // already expanded
      {"zz", false, R"(["a","b"])", 2},  // never expanded
      {"b", false, R"(["a"])", 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.uid) + (step.expanded ? " opened" : " closed"));
    expand(step.uid, step.expanded);
    EXPECT_EQ(prefs.values[SidebarTreeController::kExpandedKey], step.stored);
    EXPECT_EQ(prefs.writeCount, step.writes);
  }
  // A failing save keeps the new expansion for this run.
  prefs.failingWrites.insert(SidebarTreeController::kExpandedKey);
  expand("c");
  EXPECT_EQ(controller->state().expanded, (std::set<std::string>{"a", "c"}));
  EXPECT_EQ(prefs.values[SidebarTreeController::kExpandedKey], R"(["a"])");
  (void)a;
}

TEST_F(SidebarTreeTest, PinnedRecentAndTheSizesOfTrashAndArchive) {
  const Page a = makePage("a");
  const Page b = makePage("b");
  const Page c = makePage("c");
  const Page gone = makePage("gone");
  makePage("gone child", gone.uid);
  const Page kept = makePage("kept");
  start();
  EXPECT_TRUE(controller->state().pinned.empty());
  EXPECT_EQ(controller->state().trashCount, 0);

  sql("UPDATE pages SET favorite_key = 'a2' WHERE uid = ?", {a.uid});
  sql("UPDATE pages SET favorite_key = 'a1' WHERE uid = ?", {b.uid});
  for (int i = 0; i < 10; ++i) {
    sql("INSERT INTO page_visits (page_uid, opened_at) VALUES (?, ?)",
        {makePage(testing::numbered("visited ", i)).uid, std::int64_t{1000 + i}});
  }
  PageTrash trash(*pages, *unitOfWork);
  ArchivePages archive(*pages, *unitOfWork);
  awaitTask(trash.moveToTrash(gone.uid));
  awaitTask(trash.moveToTrash(c.uid));
  awaitTask(archive.archive(kept.uid));
  waitUntil([&] {
    const SidebarTreeState& s = controller->state();
    return s.pinned.size() == 2 && s.recent.size() == 8 && s.trashCount == 2 && s.archivedCount == 1;
  });
  EXPECT_EQ(controller->state().pinned[0].uid, b.uid);
  EXPECT_EQ(controller->state().recent[0].page.title, "visited 9");

  // After closing nothing arrives any more.
  controller->close();
  awaitTask(trash.moveToTrash(a.uid));
  sql("UPDATE pages SET title = 'late' WHERE uid = ?", {b.uid});
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(controller->state().trashCount, 2);
}

TEST_F(SidebarTreeTest, ParentsInACircleEndTheQueryAndTheWalk) {
  for (const char* title : {"a", "b", "c", "d"}) makePage(title);
  const nlohmann::json uids = testing::cliQuery(file(), "SELECT uid, title FROM pages ORDER BY title");
  ASSERT_EQ(uids.size(), 4u);
  const auto uidOf = [&](int i) { return uids[i]["uid"].get<std::string>(); };
  // a under c, b under a, c under b: a circle with no top-level page; d
  // stays on top.
  testing::cliScript(file(), "UPDATE pages SET parent_uid = '" + uidOf(2) + "' WHERE uid = '" + uidOf(0) +
                                 "'; UPDATE pages SET parent_uid = '" + uidOf(0) + "' WHERE uid = '" + uidOf(1) +
                                 "'; UPDATE pages SET parent_uid = '" + uidOf(1) + "' WHERE uid = '" + uidOf(2) + "';");
  prefs.values[SidebarTreeController::kExpandedKey] = encodeSet({uidOf(0), uidOf(1), uidOf(2)});
  start();
  waitForTree({uidOf(0), uidOf(1), uidOf(2), uidOf(3)});

  const SidebarTreeIndex index = SidebarTreeIndex::build(*controller->state().rows);
  ASSERT_EQ(index.roots.size(), 1u);
  // Walked from any member of the circle, every page shows once.
  kits::TyTreeSource source{
      .roots = {QString::fromStdString(uidOf(0)), QString::fromStdString(uidOf(3))},
      .childrenOf =
          [&](const kits::TyTreeItem& item) {
            std::vector<kits::TyTreeItem> children;
            for (const PageTreeItem* child : index.childrenOf(item.toStdString())) {
              children.push_back(QString::fromStdString(child->page.uid));
            }
            return children;
          },
      .hasChildren = [&](const kits::TyTreeItem& item) { return !index.childrenOf(item.toStdString()).empty(); },
      .isExpanded = [](const kits::TyTreeItem&) { return true; }};
  const kits::TyTreeRows rows = kits::TyTreeRows::flatten(source, std::nullopt, std::nullopt);
  EXPECT_EQ(rows.rows.size(), 4u);
  EXPECT_TRUE(rows.repeatSkipped);
}

TEST_F(SidebarTreeTest, TopLevelIsReadAsARunThatMovesAndWritesRereadOnlyThat) {
  constexpr int kPages = 450;
  constexpr std::int64_t kStep = SidebarTreeController::kRootPage;
  makeTopLevelPages(kPages);
  makePage("child", topLevelUid(1));
  start();
  waitUntil([&] { return controller->state().rootCount == kPages; });
  // The first step of the top level, in tree order; the count is the
  // whole level's.
  Uids first;
  for (int i = 1; i <= kStep; ++i) first.push_back(topLevelUid(i));
  EXPECT_EQ(treeUids(controller->state()), first);
  EXPECT_EQ(controller->state().rootLimit, kStep);

  // A write to a row not read leaves the rows as they are; one to a row
  // that is read replaces them. The second write's result arriving shows
  // the first one's has been run and posted, had there been one.
  int replaced = 0;
  const PageTreeRows before = controller->state().rows;
  Subscription counting = controller->subscribe([&](const SidebarTreeState& s) {
    if (s.rows != before) ++replaced;
  });
  sql("UPDATE pages SET title = 'renamed far' WHERE uid = ?", {topLevelUid(kPages)});
  sql("UPDATE pages SET title = 'renamed near' WHERE uid = ?", {topLevelUid(2)});
  waitUntil([&] { return (*controller->state().rows)[1].page.title == "renamed near"; });
  EXPECT_EQ(replaced, 1);
  counting = {};

  // Children are read when their row is expanded, also among many roots.
  expand(topLevelUid(1));
  waitUntil([&] { return controller->state().rows->size() == kStep + 1; });
  EXPECT_EQ(SidebarTreeIndex::build(*controller->state().rows).childrenOf(topLevelUid(1)).size(), 1u);

  // Moving the run to the end reads its rows, and the expanded page before
  // it with its child, marked as outside the run.
  controller->send(SidebarRootsWanted{kPages - 150});
  EXPECT_EQ(controller->state().rootOffset, kPages - 150);
  waitUntil([&] { return controller->state().rows->size() == 152; });
  const SidebarTreeIndex index = SidebarTreeIndex::build(*controller->state().rows);
  ASSERT_EQ(index.roots.size(), 151u);
  EXPECT_EQ(index.roots.front()->page.uid, topLevelUid(1));
  EXPECT_TRUE(index.roots.front()->outsideRun);
  EXPECT_EQ(index.shownBelow(topLevelUid(1), controller->state().expanded), 1);
  EXPECT_FALSE(index.roots[1]->outsideRun);
  EXPECT_EQ(index.roots[1]->page.title, "Page 301");
  EXPECT_EQ(index.roots.back()->page.title, "renamed far");
  // Collapsed, it is not read at all; before the start means the start.
  expand(topLevelUid(1), false);
  waitUntil([&] { return controller->state().rows->size() == 150; });
  controller->send(SidebarRootsWanted{-5});
  EXPECT_EQ(controller->state().rootOffset, 0);
  waitUntil([&] { return treeUids(controller->state()).front() == topLevelUid(1); });
}

TEST_F(SidebarTreeTest, FailingQueriesAreLoggedAsTheSidebarsAndATreeThatNeverCameShowsTheFailure) {
  const Page page = makePage("a");
  // Every query of the sidebar reads the pages: none can run.
  testing::cliScript(file(), "ALTER TABLE pages RENAME TO pages_away;");
  controller = std::make_unique<SidebarTreeController>(*db, prefs);
  awaitTask(controller->send(SidebarLoadRequested{}));
  waitUntil([&] { return controller->state().status == SidebarStatus::failed; });
  EXPECT_EQ(sidebarStatusName(controller->state().status), "failed");
  // The six queries and the first re-runs: all under the sidebar's area.
  waitUntil([&] { return log->codes("sidebar").size() >= 5; });
  EXPECT_TRUE(log->codes("store").empty());

  // The failed queries run again after the next job and the tree arrives.
  testing::cliScript(file(), "ALTER TABLE pages_away RENAME TO pages;");
  makePage("b");
  waitUntil([&] { return controller->state().status == SidebarStatus::ready; });
  waitUntil([&] { return controller->state().rows->size() == 2; });

  // Once shown, the tree stays while another list's query fails.
  const std::size_t logged = log->codes("sidebar").size();
  testing::cliScript(file(), "ALTER TABLE page_visits RENAME TO visits_away;");
  makePage("c");
  waitUntil([&] { return log->codes("sidebar").size() > logged; });
  waitUntil([&] { return controller->state().rows->size() == 3; });
  EXPECT_EQ(controller->state().status, SidebarStatus::ready);
  EXPECT_TRUE(log->codes("store").empty());
  testing::cliScript(file(), "ALTER TABLE visits_away RENAME TO page_visits;");
  EXPECT_EQ(reload(page).title, "a");
}

TEST_F(SidebarTreeTest, ChildPagesListFollowsTheSubPages) {
  const Page parent = makePage("parent");
  const Page first = makePage("first", parent.uid);
  const Page table = makeCollection("table", parent.uid);
  makeEntry(table, "entry");
  std::vector<Uids> built;
  ChildPagesList list(*db, parent.uid, [&](const std::vector<Page>& children) {
    Uids uids;
    for (const Page& p : children) uids.push_back(p.uid);
    built.push_back(uids);
  });
  EXPECT_EQ(list.viewKey(), QString::fromStdString("inspector-subpages-" + parent.uid));
  waitUntil([&] { return built.size() == 2; });
  EXPECT_EQ(built[0], Uids{});
  EXPECT_EQ(built[1], (Uids{first.uid, table.uid}));
  awaitTask(PageTrash(*pages, *unitOfWork).moveToTrash(first.uid));
  waitUntil([&] { return built.size() == 3; });
  EXPECT_EQ(built[2], Uids{table.uid});
}

}  // namespace
}  // namespace vellumo
