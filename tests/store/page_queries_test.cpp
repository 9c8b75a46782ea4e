// The screens' page queries: lists with their filters and order, watched
// results after writes, ancestors, statistics, previews and cycle breakers.
#include <gtest/gtest.h>

#include <algorithm>

#include "model/blocks/inline_content.h"
#include "store/pages/compute_page_stats.h"
#include "store/engine/db_time.h"
#include "store/engine/new_id.h"
#include "store/sort_key/sort_key.h"
#include "store/pages/page_ancestors.h"
#include "store/pages/page_list_queries.h"
#include "store/pages/page_preview_text.h"
#include "store/pages/page_tree.h"
#include "store/pages/page_tree_query.h"
#include "store/pages_fixture.h"
#include "store/write/save_blocks.h"
#include "support/page_tree_reference.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Keeps the order of its input, so comparing the result with a literal list checks order and
// membership at once, and no other column.
std::vector<std::string> uidsOf(const std::vector<Page>& pages) {
  std::vector<std::string> uids;
  for (const Page& p : pages) uids.push_back(p.uid);
  return uids;
}

// Adds trash and archive services to the base fixture, built on the same repository and unit of
// work that the base uses. Helpers that write plain SQL set up states and times directly, while
// the services are used where their own effect is under test.
class PageQueriesTest : public testing::PagesTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first: the next two lines dereference pages and unitOfWork,
    // which come from it.
    PagesTest::SetUp();
    trash = std::make_unique<PageTrash>(*pages, *unitOfWork);
    archive = std::make_unique<ArchivePages>(*pages, *unitOfWork);
  }
  // Written as plain SQL with a time chosen by the test, so the order of recent pages does not
  // hang on the clock.
  void visit(const Page& page, std::int64_t at) {
    sql("INSERT OR REPLACE INTO page_visits (page_uid, opened_at) VALUES (?, ?)", {page.uid, at});
  }
  // Takes the flag by reference because a subscription's callback clears it while this waits; a
  // copy would stay true and the wait could not end that way.
  void waitFor(const bool& pending) {
    waitUntil([&] { return !pending; });
  }
  // Each pair is a block type and its text. The whole list goes out as upserts in one change set
  // with new uids, and its order becomes the block order through the sort keys.
  void saveBlocks(const std::string& pageUid, const std::vector<std::pair<std::string, std::string>>& blocks) {
    SaveBlocks save(*context, *unitOfWork, *stamps);
    BlockChanges changes{.pageUid = pageUid};
    int i = 0;
    for (const auto& [type, text] : blocks) {
      // The i-th block takes the i-th key of the same spread, so the list must stay within the ten
      // keys asked for.
      Block block{.uid = newId(), .pageUid = pageUid, .sortKey = SortKey::spread(10)[i++], .type = type,
                  .text = InlineContent::fromText(text)};
      // For a pageLink the second string is the uid of the target page, so it is stored as the
      // link's property as well as its text.
      if (type == "pageLink") block.props["page"] = text;
      changes.upserted.push_back(block);
    }
    awaitTask(save.call(changes));
  }

  std::unique_ptr<PageTrash> trash;
  std::unique_ptr<ArchivePages> archive;
};

TEST_F(PageQueriesTest, TrashAndArchiveListsWithGroupCounts) {
  const Page root = makePage("root");
  const Page c1 = makePage("c1", root.uid);
  const Page c2 = makePage("c2", root.uid);
  const Page early = makePage("early", root.uid);
  // Trashed first and by itself, this child forms a group of one. When its parent follows a second
  // later, the parent's group holds root, c1 and c2, which makes 3 and not 4.
  awaitTask(trash->moveToTrash(early.uid));
  clock.advance(std::chrono::seconds(1));
  awaitTask(trash->moveToTrash(root.uid));
  const Page archived = makePage("archived");
  awaitTask(archive->archive(archived.uid));
  const Page alsoArchived = makePage("both");
  awaitTask(archive->archive(alsoArchived.uid));
  // Moves the clock so that this page is trashed later than root; with equal times the uid would
  // decide and the expected order below would be left to chance.
  clock.advance(std::chrono::seconds(1));
  awaitTask(trash->moveToTrash(alsoArchived.uid));  // leaves the archive list, joins the trash
  (void)c1;
  (void)c2;

  const auto groups = run([](SqlSession& s) { return TrashQueries::groups(s); });
  ASSERT_EQ(groups.size(), 3u);
  // The latest trashing comes first: "both", then root, then early.
  EXPECT_EQ(groups[0].root.uid, alsoArchived.uid);
  EXPECT_EQ(groups[1].root.uid, root.uid);
  EXPECT_EQ(groups[1].groupCount, 3);
  EXPECT_EQ(groups[2].root.uid, early.uid);
  EXPECT_EQ(groups[2].groupCount, 1);

  // Trashed at the same millisecond: by uid.
  const Page x = makePage("x");
  const Page y = makePage("y");
  // The clock moves once and then stands still for both calls, so x and y share one time, later
  // than that of the three older groups. The smaller uid must then lead the list.
  clock.advance(std::chrono::seconds(1));
  awaitTask(trash->moveToTrash(x.uid));
  awaitTask(trash->moveToTrash(y.uid));
  const auto same = run([](SqlSession& s) { return TrashQueries::groups(s); });
  EXPECT_EQ(same[0].root.uid, std::min(x.uid, y.uid));

  bool pending = true;
  std::vector<Page> roots;
  // The callback writes to roots and pending by reference. Both are declared before the
  // subscription, so they are destroyed after it.
  auto subscription = ArchiveQueries::watchRoots(*db, [&](std::vector<Page> result) {
    roots = std::move(result);
    pending = false;
  });
  waitFor(pending);
  EXPECT_EQ(uidsOf(roots), (std::vector<std::string>{archived.uid}));
  // The group count includes the root itself, so an archived page without children counts 1.
  EXPECT_EQ(run([&](SqlSession& s) { return ArchiveQueries::countGroup(s, archived.uid); }), 1);

  // Set back before the write, not after it: a result delivered in between would otherwise be
  // overwritten and the wait would have nothing left to end it.
  pending = true;
  awaitTask(archive->unarchive(archived.uid));
  waitFor(pending);
  EXPECT_TRUE(roots.empty());
}

TEST_F(PageQueriesTest, RecentPagesFilterBeforeTheLimit) {
  std::vector<Page> made;
  for (int i = 0; i < 12; ++i) {
    made.push_back(makePage(testing::numbered("p", i)));
    visit(made.back(), 100 + i);
  }
  // Pages 11 and 10 have the latest visits, at 111 and 110. With a limit of 8 the query must still
  // return eight pages, 9 down to 2; limiting before leaving out the trashed ones would return
  // six.
  awaitTask(trash->moveToTrash(made[11].uid));
  awaitTask(trash->moveToTrash(made[10].uid));
  const auto recent = run([](SqlSession& s) { return RecentPages::recentlyVisited(s, 8); });
  std::vector<std::string> expected;
  for (int i = 9; i >= 2; --i) expected.push_back(made[i].uid);
  EXPECT_EQ(uidsOf(recent), expected);

  bool pending = true;
  std::vector<RecentPage> watched;
  auto subscription = RecentPages::watch(*db, 2, [&](std::vector<RecentPage> result) {
    watched = std::move(result);
    pending = false;
  });
  waitFor(pending);
  ASSERT_EQ(watched.size(), 2u);
  // The latest visit of a page not in the trash is that of page 9, at 100 + 9.
  EXPECT_EQ(watched[0].openedAt, DbTime::fromMillis(109));
  // A visit is a write to page_visits only; the query still runs again.
  pending = true;
  // Time 500 is later than every visit so far, so the page visited longest ago, at 100, must jump
  // to the front.
  awaitTask(unitOfWork->runLabelled("pages", [&](SqlSession& s) {
    s.execute("UPDATE page_visits SET opened_at = 500 WHERE page_uid = ?", {made[0].uid});
  }));
  waitFor(pending);
  EXPECT_EQ(watched[0].page.uid, made[0].uid);
}

TEST_F(PageQueriesTest, SidebarFavouritesCountsAndLiveLists) {
  // Without any pages the counts are a pair of zeros, not a missing result.
  EXPECT_EQ(run([](SqlSession& s) { return PageCounts::load(s); }), (std::pair<std::int64_t, std::int64_t>{0, 0}));
  const Page parent = makePage("parent");
  const Page child = makePage("child", parent.uid);
  const Page hidden = makePage("hidden", parent.uid);
  // The archived page must drop out of the children and the favourites below, yet it still counts
  // in the page total.
  awaitTask(archive->archive(hidden.uid));
  const Page collection = makeCollection("B table", parent.uid);
  const Page entry = makeEntry(collection, "entry");
  const Page aTable = makeCollection("A table");
  makeEntry(aTable, "template", true);
  sql("UPDATE pages SET favorite_key = 'a1' WHERE uid = ?", {child.uid});
  // The archived page gets the smallest favourite key, so it would head the favourites if the
  // query let it through.
  sql("UPDATE pages SET favorite_key = 'a0' WHERE uid = ?", {hidden.uid});
  sql("UPDATE pages SET favorite_key = 'a2' WHERE uid = ?", {collection.uid});

  bool pending = true;
  std::vector<Page> children;
  auto subscription = SidebarQueries::watchChildren(*db, parent.uid, [&](std::vector<Page> result) {
    children = std::move(result);
    pending = false;
  });
  waitFor(pending);
  // The entry is not listed here, as its parent is the collection and not this page.
  EXPECT_EQ(uidsOf(children), (std::vector<std::string>{child.uid, collection.uid}));

  pending = true;
  std::vector<Page> favourites;
  auto favSubscription = SidebarQueries::watchFavorites(*db, [&](std::vector<Page> result) {
    favourites = std::move(result);
    pending = false;
  });
  waitFor(pending);
  EXPECT_EQ(uidsOf(favourites), (std::vector<std::string>{child.uid, collection.uid}));

  pending = true;
  std::optional<Page> watched;
  auto pageSubscription = SidebarQueries::watchPage(*db, child.uid, [&](std::optional<Page> result) {
    watched = std::move(result);
    pending = false;
  });
  waitFor(pending);
  // Compared with a fresh read, because the favourite key was set by SQL after child was made and
  // the local copy does not have it.
  EXPECT_EQ(watched, reload(child));

  // parent, child, hidden (archived counts) are pages; the entry is not; two collections.
  EXPECT_EQ(run([](SqlSession& s) { return PageCounts::load(s); }), (std::pair<std::int64_t, std::int64_t>{3, 2}));
  // "A table" comes first although "B table" was made before it, so the order is not that of
  // creation.
  EXPECT_EQ(uidsOf(run([](SqlSession& s) { return LivePages::liveCollections(s); })),
            (std::vector<std::string>{aTable.uid, collection.uid}));
  // All seven pages made here: the archived page, the entry and the template are included, and
  // none has been trashed.
  EXPECT_EQ(run([](SqlSession& s) { return LivePages::livePages(s); }).size(), 7u);
  (void)entry;
}

TEST_F(PageQueriesTest, TheOldestPageCountsTrashedOnesAndThereIsNoneWithoutPages) {
  EXPECT_EQ(awaitTask(OldestPage::createdAt(*db)), std::nullopt);
  const Page kept = makePage("kept");
  const Page binned = makePage("binned");
  // The times are set by hand so that the page about to be trashed is the older one; a query that
  // skipped the trash would answer 5000.
  sql("UPDATE pages SET created_at = 5000 WHERE uid = ?", {kept.uid});
  sql("UPDATE pages SET created_at = 1000 WHERE uid = ?", {binned.uid});
  awaitTask(trash->moveToTrash(binned.uid));
  EXPECT_EQ(awaitTask(OldestPage::createdAt(*db)), std::optional<std::int64_t>(1000));
}

TEST_F(PageQueriesTest, SubPagesWithEqualKeysComeByUidAndOnlyChangedListsArrive) {
  const Page parent = makePage("parent");
  const Page other = makePage("other");
  std::vector<std::string> uids;
  for (const char* title : {"c", "a", "b"}) uids.push_back(makePage(title, parent.uid).uid);
  // Merged or damaged data: every key the same.
  sql("UPDATE pages SET sort_key = 'a5' WHERE parent_uid = ?", {parent.uid});
  // With equal sort keys the uid decides, so the sorted uids are the expected order, whatever the
  // order of creation was.
  std::sort(uids.begin(), uids.end());

  int deliveries = 0;
  bool pending = true;
  std::vector<Page> children;
  auto subscription = SidebarQueries::watchChildren(*db, parent.uid, [&](std::vector<Page> result) {
    children = std::move(result);
    ++deliveries;
    pending = false;
  });
  waitFor(pending);
  EXPECT_EQ(uidsOf(children), uids);

  // A write to the table that leaves the list as it was delivers nothing.
  sql("UPDATE pages SET title = 'renamed' WHERE uid = ?", {other.uid});
  pending = true;
  // 'a4' sorts before the 'a5' of the other two, so the child that was last by uid moves to the
  // front.
  sql("UPDATE pages SET sort_key = 'a4' WHERE uid = ?", {uids[2]});
  waitFor(pending);
  EXPECT_EQ(uidsOf(children), (std::vector<std::string>{uids[2], uids[0], uids[1]}));
  // One delivery for the first result and one for the new order. Had the rename of the page
  // outside the list been delivered too, the count would be higher.
  EXPECT_EQ(deliveries, 2);
}

// The tree query reads each level through the children index and sorts in
// memory; whatever the data, its rows are those of the plain statement with
// SQLite's own ORDER BY, row for row.
TEST_F(PageQueriesTest, TreeLevelsMatchThePlainStatementRowForRow) {
  // One page of the test data; the uid serves as its title too, unless extra sets another.
  struct Row {
    const char* uid;
    const char* parent;  // null: top level
    const char* sortKey;
    const char* extra;   // more columns set, or ""
  };
  const std::vector<Row> world = {
      {"r2", nullptr, "a1", ""},
      {"r1", nullptr, "a1", ""},  // the same key: by uid
      {"rB", nullptr, "B", ""},   // capitals before small letters, bytes compared
      {"r\xc3\xa9", nullptr, "\xc3\xa9", ""},  // beyond ASCII: after every ASCII key
      {"rz", nullptr, "z", ""},
      {"trashed", nullptr, "a0", "trashed_at = 5, trash_root_uid = 'trashed'"},
      {"archived", nullptr, "a0", "archived_at = 5, archive_root_uid = 'archived'"},
      {"template", nullptr, "a0", "is_template = 1"},
      {"c1", "r1", "a2", ""},
      {"c2", "r1", "a1", ""},
      {"c3", "r1", "a1", "title = 'same key, later uid'"},
      {"c4", "r2", "a0", ""},
      {"gone", "c1", "a0", "trashed_at = 5, trash_root_uid = 'gone'"},  // c1 has no live child
      {"g1", "c2", "a0", "is_template = 1"},                             // nor has c2
      {"g2", "c3", "a0", ""},                                            // c3 has one
      {"table", "r2", "a5", "kind = 'collection'"},
      {"e1", "table", "a0", "collection_uid = 'table'"},
      {"e2", "table", "a1", "collection_uid = 'table'"},
      {"e3", "table", "a2", "collection_uid = 'table', is_template = 1"},
      {"e4", "table", "a3", "collection_uid = 'table', archived_at = 5, archive_root_uid = 'e4'"},
      {"sub", "table", "a9", ""},  // a page in a collection that is no entry
      {"loopA", "loopB", "a0", ""},
      {"loopB", "loopA", "a1", ""},
  };
  // Each row is inserted plainly and then updated. loopA names loopB as its parent before loopB is
  // there, so the parent need not exist when parent_uid is written.
  for (const Row& row : world) {
    insertPage(row.uid, row.uid);
    // A null parent is bound as SQL NULL, which is what puts a row on the top level.
    sql("UPDATE pages SET parent_uid = ?, sort_key = ? WHERE uid = ?",
        {row.parent ? SqlValue(std::string(row.parent)) : SqlValue(SqlNull{}), std::string(row.sortKey),
         std::string(row.uid)});
    // The extra text is a list of column assignments, so it is joined into the statement and not
    // bound. An empty one is skipped, since SET with nothing after it is not valid SQL.
    if (*row.extra != '\0') sql(std::string("UPDATE pages SET ") + row.extra + " WHERE uid = ?", {std::string(row.uid)});
  }
  // The row count is stated for each case so that two results that agree but are both wrong, for
  // example both empty, still fail.
  struct Case {
    std::vector<std::string> parents;
    bool withRoots;
    std::size_t rows;
    // Only a run of the top level: the plain statement's rows counted in
    // its order, with every child row it has and the listed parents
    // outside the run, marked so.
    std::optional<std::int64_t> rootLimit = std::nullopt;
    std::int64_t rootOffset = 0;
  };
  // The top level in order is rB, r1, r2, rz and the row with the accented key; r1 has three live
  // children and r2 two. Both parents with roots therefore give 5 + 5 = 10 rows. With a limit of 1
  // the run is rB alone, then come r1 and r2 marked as outside and the five children: 8.
  const std::vector<Case> cases = {
      {{}, false, 5},
      {{}, true, 5},
      {{"r1"}, false, 3},
      {{"r1", "r2"}, true, 10},
      {{"r2", "r1", "r2"}, false, 5},  // a parent twice, out of order
      {{"c1", "c2", "c3"}, false, 1},
      {{"table"}, false, 1},  // entries are no children
      {{"loopA", "loopB", "nowhere"}, true, 7},
      {{"trashed", "template"}, false, 0},
      {{}, true, 2, 2},
      {{"r1", "r2"}, true, 8, 1},  // rB first by its capital, r1 and r2 outside
      {{"r1", "r2"}, true, 7, 0},
      {{"r1", "r2"}, true, 10, 99},
      {{"r1"}, true, 6, 2, 2},  // r2 and rz, with r1 before them
      {{"r1", "nowhere", "c1"}, true, 5, 1, 4},  // only the last root; c1 is no root
      {{"r1"}, false, 3, 1},  // no roots read, so nothing to limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.parents) + (c.withRoots ? " with roots" : "") +
                 (c.rootLimit ? " limit " + std::to_string(*c.rootLimit) : ""));
    const PageTreeQuery query{
        .parentUids = c.parents, .withRoots = c.withRoots, .rootLimit = c.rootLimit, .rootOffset = c.rootOffset};
    // The reference statement knows no run, so its arguments come from a query without limit and
    // offset. The loop below cuts the run out of its rows instead.
    const PageTreeQuery unlimited{.parentUids = c.parents, .withRoots = c.withRoots};
    auto [ours, plain] = run([&](SqlSession& s) {
      return std::pair(query.load(s), PageTreeQuery::fromRows(s.select(
                                          testing::pageTreeReferenceSql(c.parents, c.withRoots), unlimited.args())));
    });
    // Without roots a limit has no effect, so the plain rows are then compared as they are.
    if (c.rootLimit && c.withRoots) {
      // Starts at -1 because it is raised before use, so the first root has position 0. Counting
      // this way relies on the plain rows already being in their final order.
      std::int64_t root = -1;
      std::vector<PageTreeItem> kept;
      for (PageTreeItem& item : plain) {
        if (!item.page.parentUid) {
          ++root;
          // With offset 2 and limit 2 the run is positions 2 and 3, r2 and rz. r1 at position 1 is
          // outside but a listed parent, so it stays with its mark, while rB at 0 is dropped.
          item.outsideRun = root < c.rootOffset || root >= c.rootOffset + *c.rootLimit;
          const bool listed = std::find(c.parents.begin(), c.parents.end(), item.page.uid) != c.parents.end();
          if (item.outsideRun && !listed) continue;
        }
        kept.push_back(item);
      }
      plain = kept;
    }
    EXPECT_EQ(ours.size(), c.rows);
    EXPECT_EQ(ours, plain);
  }
  // The trashed, the archived and the template row at the top level are not counted.
  EXPECT_EQ(run([](SqlSession& s) { return PageTreeQuery::countRoots(s); }), 5);
  // The flags the rows carry, once by name.
  const auto items = run([](SqlSession& s) { return PageTreeQuery{.parentUids = {"r1", "r2"}}.load(s); });
  std::vector<std::string> flags;
  for (const PageTreeItem& item : items) {
    flags.push_back(item.page.uid + (item.hasChildren ? "+" : "") + std::to_string(item.entryCount));
  }
  // A plus means the page has children, and the number counts its entries. Rows follow the sort
  // key across both parents, not parent by parent: c4 has a0, c2 and c3 have a1, c1 has a2 and
  // table a5. The plus of table comes from sub; its template and its archived entry are left out,
  // which leaves 2.
  EXPECT_EQ(flags, (std::vector<std::string>{"c4" "0", "c2" "0", "c3" "+0", "c1" "0", "table" "+2"}));
}

TEST_F(PageQueriesTest, AncestorsStopAtLoopsAndGaps) {
  for (const char* uid : {"a", "b", "c", "d"}) insertPage(uid, uid);
  sql("UPDATE pages SET parent_uid = 'b' WHERE uid = 'a'");
  sql("UPDATE pages SET parent_uid = 'c' WHERE uid = 'b'");
  sql("UPDATE pages SET parent_uid = 'a' WHERE uid = 'c'");
  // No page has the uid 'gone', so the walk up from d ends at once with an empty list.
  sql("UPDATE pages SET parent_uid = 'gone' WHERE uid = 'd'");
  // From a the walk finds b, then c, and stops when c leads back to a. The result runs from the
  // outermost ancestor to the nearest, and the page itself is not in it.
  EXPECT_EQ(uidsOf(run([&](SqlSession& s) { return PageAncestors::call(s, *PageStore::pageByUid(s, "a")); })),
            (std::vector<std::string>{"c", "b"}));
  EXPECT_TRUE(run([&](SqlSession& s) { return PageAncestors::call(s, *PageStore::pageByUid(s, "d")); }).empty());
}

TEST_F(PageQueriesTest, CycleBreakers) {
  using Parents = std::vector<std::pair<std::string, std::optional<std::string>>>;
  // d hangs below the cycle without being part of it, so it is not named; one page of a, b and c
  // is enough to break the loop.
  EXPECT_EQ(PageTree::cycleBreakers(Parents{{"d", "a"}, {"a", "b"}, {"b", "c"}, {"c", "a"}}),
            (std::vector<std::string>{"a"}));
  // A page that is its own parent is a cycle of one. p and q end at the top level and need no
  // breaker, and the pair m and n yields one.
  EXPECT_EQ(PageTree::cycleBreakers(Parents{{"x", "x"}, {"p", std::nullopt}, {"q", "p"}, {"m", "n"}, {"n", "m"}}),
            (std::vector<std::string>{"x", "m"}));

  // From the table: entries directly under their collection are left out.
  for (const char* uid : {"a", "b", "c", "e"}) insertPage(uid, uid);
  sql("UPDATE pages SET parent_uid = 'b' WHERE uid = 'a'");
  sql("UPDATE pages SET parent_uid = 'c' WHERE uid = 'b'");
  sql("UPDATE pages SET parent_uid = 'a' WHERE uid = 'c'");
  // e is its own parent and also its own collection, so it would look like a cycle of one if such
  // entries were not left out.
  sql("UPDATE pages SET parent_uid = 'e', collection_uid = 'e' WHERE uid = 'e'");
  EXPECT_EQ(run([](SqlSession& s) { return PageTree::cycleBreakers(s); }), (std::vector<std::string>{"a"}));
}

TEST_F(PageQueriesTest, CycleRepairMovesOnePagePerCycleAfterTheLastTopLevelPage) {
  makeTopLevelPages(6);
  const auto uid = [](int n) { return topLevelUid(n); };
  // Two cycles (3 and 4, 5 and 6) and page 2 hanging under the second.
  for (const auto& [child, parent] : {std::pair{3, 4}, {4, 3}, {5, 6}, {6, 5}, {2, 5}}) {
    sql("UPDATE pages SET parent_uid = ? WHERE uid = ?", {uid(parent), uid(child)});
  }
  const std::string oldStamp = load(uid(3))->hlc;
  // Drops the reports of the set-up, so that those checked below come from the repair alone.
  sink.clear();

  // In the order the cycles are found: page 2's walk reaches 5 and 6 first.
  EXPECT_EQ(awaitTask(PageTree::repairCycles(*db, *pages)), (std::vector<std::string>{uid(5), uid(3)}));

  EXPECT_TRUE(run([](SqlSession& s) { return PageTree::cycleBreakers(s); }).empty());
  const Page first = *load(uid(1));
  const Page third = *load(uid(3));
  const Page fifth = *load(uid(5));
  EXPECT_EQ(third.parentUid, std::nullopt);
  EXPECT_EQ(fifth.parentUid, std::nullopt);
  // The page repaired first goes behind page 1, and the one repaired second goes behind that one.
  // The second key must therefore take account of the first move, or the two could tie.
  EXPECT_LT(first.sortKey, fifth.sortKey);
  EXPECT_LT(fifth.sortKey, third.sortKey);
  EXPECT_NE(third.hlc, oldStamp);
  // Only the breaker of each cycle moves; the pages that hung below it keep their parent and so
  // come along with it.
  EXPECT_EQ(load(uid(4))->parentUid, uid(3));
  EXPECT_EQ(load(uid(2))->parentUid, uid(5));
  // Two reports with one uid each, in the order of repair, and not one report for both.
  EXPECT_EQ(sink.reports(), (std::vector<testing::RecordingSyncSink::Report>{{"page", {uid(5)}}, {"page", {uid(3)}}}));
  // Nothing left to repair: nothing written.
  sink.clear();
  EXPECT_TRUE(awaitTask(PageTree::repairCycles(*db, *pages)).empty());
  EXPECT_TRUE(sink.reports().empty());
}

TEST_F(PageQueriesTest, StatisticsAndPreview) {
  const Page page = makePage("page");
  const Page other = makePage("other");
  const Page third = makePage("third");
  saveBlocks(page.uid, {{"paragraph", "two\n  words"},
                        {"paragraph", ""},
                        {"paragraph", "third"},
                        {"pageLink", other.uid},
                        {"pageLink", page.uid},
                        {"paragraph", "sixth"}});
  saveBlocks(other.uid, {{"pageLink", page.uid}});
  // Two links from the same page, so that a count of links would differ from a count of linking
  // pages.
  saveBlocks(third.uid, {{"pageLink", page.uid}, {"pageLink", page.uid}});

  const PagePreview preview = awaitTask(PagePreviewText(*db).call(page.uid));
  ASSERT_TRUE(preview.page);
  ASSERT_EQ(preview.texts.size(), 3u);
  // The line break and the spaces after it shrink to one space. The empty paragraph takes no place
  // in the list, so "third" follows directly.
  EXPECT_EQ(preview.texts[0], "two words");
  EXPECT_EQ(preview.texts[1], "third");
  EXPECT_EQ(preview.linking, 2);  // other and third; the page itself not
  EXPECT_EQ(preview.linked, 1);   // other; itself not
  // An unknown uid is no failure: the preview carries the uid and leaves everything else at its
  // default.
  EXPECT_EQ(awaitTask(PagePreviewText(*db).call("nope")), PagePreview{.uid = "nope"});

  Block block{.uid = "b", .pageUid = page.uid, .type = "paragraph", .text = InlineContent::fromText("a b\nc")};
  // Words, characters and blocks come from the blocks handed in, so the count is 1 although six
  // are stored for the page. The number of mentioning pages comes from the database.
  const PageStatistics stats = awaitTask(ComputePageStats(*db).call(reload(page), {block}));
  EXPECT_EQ(stats.words, 3);
  // Neither the space nor the line break counts as a character, which leaves a, b and c.
  EXPECT_EQ(stats.characters, 3);
  EXPECT_EQ(stats.blocks, 1);
  EXPECT_EQ(stats.mentionedIn, 2);
  EXPECT_EQ(stats.createdAt, page.createdAt);

  struct Case {
    const char* text;
    std::int64_t words;
    std::int64_t characters;
  };
  // A tab separates words but, unlike the space, counts as a character: "a\tb" gives 3. Characters
  // are code points and not bytes, so the two-byte letters of the second text count once each and
  // its total is 11 without the space.
  for (const Case& c : std::vector<Case>{{"a\tb", 2, 3},
                                         {"Grüße, 2026!", 2, 11},
                                         {"\xE6\x97\xA5\xE6\x9C\xAC", 1, 2},  // two CJK letters, one run
                                         {"e\xCC\x81", 1, 2}}) {                // a combining mark counts
    // Needs no database, and a block with nothing but text set is enough for it.
    const TextCounts counts = ComputePageStats::countText({Block{.text = InlineContent::fromText(c.text)}});
    EXPECT_EQ(counts.words, c.words) << c.text;
    EXPECT_EQ(counts.characters, c.characters) << c.text;
  }
}

}  // namespace
}  // namespace vellumo
