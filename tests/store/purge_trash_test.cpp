// Deleting trash groups for good: everything of the pages goes with
// tombstones for sync, live pages below are kept, a failure keeps it all,
// and the purged rows' files that nothing names any more are swept after
// the commit, while every other row and file stays.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <fstream>

#include "store/purge_trash_fixture.h"
#include "store/sqlite_cli.h"

namespace vellumo {
namespace {

using testing::awaitTask;
namespace fs = std::filesystem;

class FailingSchemaPurge final : public CollectionSchemaPurge {
 public:
  void purgeCollectionSchema(SqlSession&, const std::vector<std::string>&) const override {
    throw std::runtime_error("schema purge failed");
  }
};

using testing::PurgeTrashTest;

TEST_F(PurgeTrashTest, AGroupGoesWithEverythingItHoldsAndTombstones) {
  const Page other = makePage("other");
  const Page root = makePage("root");
  const Page child = makePage("child", root.uid);
  const Page earlier = makePage("earlier", child.uid);  // trashed on its own before
  const Page collection = makeCollection("table", root.uid);
  const Page entry = makeEntry(collection, "entry");
  saveBlock(child.uid, "paragraph", "searchable words");
  saveBlock(child.uid, "paragraph", "東京の庭");
  saveBlock(other.uid, "paragraph", "東京タワー");
  saveBlock(child.uid, "pageLink", "", other.uid);
  saveBlock(other.uid, "pageLink", "", child.uid);
  addAttachment("att-child", child.uid, std::string(64, 'a'));
  addAttachment("att-other", other.uid, std::string(64, 'b'));
  sql("INSERT INTO property_values (page_uid, property_uid, value, updated_at, hlc, uid) VALUES (?, 'prop', '{}', 1, 'h', 'pv1')",
      {entry.uid});
  sql("INSERT INTO relation_links (from_page_uid, property_uid, to_page_uid, sort_key, updated_at, hlc, uid) "
      "VALUES (?, 'prop', ?, 'a0', 1, 'h', 'rl-out'), (?, 'prop', ?, 'a0', 1, 'h', 'rl-in')",
      {entry.uid, other.uid, other.uid, entry.uid});
  sql("INSERT INTO page_visits (page_uid, opened_at) VALUES (?, 5)", {child.uid});
  sql("INSERT INTO meta (\"key\", value) VALUES (?, '3'), ('pos:kept', '1')", {"pos:" + child.uid});
  writeFile(storedFile(std::string(64, 'a') + ".png"));
  writeFile(storedFile(std::string(64, 'b') + ".png"));
  writeFile(storedFile("leftover.part"));
  writeFile(folders->subfolder(AttachmentFiles::kThumbsFolder) / (std::string(64, 'a') + ".png"));
  writeFile(folders->subfolder(AttachmentFiles::kThumbsFolder) / (std::string(64, 'b') + ".png"));

  awaitTask(trash->moveToTrash(earlier.uid));
  awaitTask(trash->moveToTrash(root.uid));
  // Added later, on another device, below the trashed root: never trashed.
  const Page late = makePage("late", root.uid);
  const Page lateChild = makePage("late child", late.uid);
  awaitTask(trash->moveToTrash(lateChild.uid));  // below a kept page: stays in the trash
  const Page lateEntry = makeEntry(collection, "late entry");
  const std::int64_t blocksBefore = count("SELECT count(*) AS n FROM blocks WHERE page_uid = '" + child.uid + "'");
  ASSERT_EQ(blocksBefore, 3);

  awaitTask(purge->call({root.uid, "not-a-root"}));

  for (const Page& p : {root, child, earlier, collection, entry}) EXPECT_EQ(load(p.uid), std::nullopt) << p.title;
  EXPECT_EQ(count("SELECT count(*) AS n FROM blocks WHERE page_uid <> '" + other.uid + "'"), 0);
  EXPECT_EQ(count("SELECT count(*) AS n FROM search_rows WHERE page_uid = '" + child.uid + "'"), 0);
  EXPECT_EQ(count("SELECT count(*) AS n FROM search_words WHERE search_words MATCH 'searchable'"), 0);
  // The short CJK pieces of the purged blocks go with their rows; those of
  // a kept page stay.
  EXPECT_EQ(count("SELECT count(*) AS n FROM search_shorts WHERE rowid NOT IN (SELECT id FROM search_rows)"), 0);
  EXPECT_EQ(count("SELECT count(*) AS n FROM search_shorts WHERE search_shorts MATCH '\"東京\"'"), 1);
  // So do the purged pages' titles; the kept pages' stay.
  EXPECT_EQ(count("SELECT count(*) AS n FROM search_titles WHERE rowid NOT IN (SELECT id FROM search_rows)"), 0);
  EXPECT_EQ(count("SELECT count(*) AS n FROM search_titles"), count("SELECT count(*) AS n FROM search_rows WHERE kind = 't'"));
  EXPECT_EQ(count("SELECT count(*) AS n FROM links WHERE source_page_uid = '" + child.uid + "'"), 0);
  EXPECT_EQ(count("SELECT count(*) AS n FROM links WHERE target_page_uid = '" + child.uid + "'"), 1);  // stays
  EXPECT_EQ(count("SELECT count(*) AS n FROM property_values"), 0);
  EXPECT_EQ(count("SELECT count(*) AS n FROM relation_links"), 0);
  EXPECT_EQ(count("SELECT count(*) AS n FROM page_visits"), 0);
  EXPECT_EQ(count("SELECT count(*) AS n FROM meta WHERE \"key\" LIKE 'pos:%'"), 1);
  EXPECT_EQ(count("SELECT count(*) AS n FROM attachments"), 1);
  EXPECT_EQ(tombstones("page"), 5);
  EXPECT_EQ(tombstones("block"), 3);
  EXPECT_EQ(tombstones("property_value"), 1);
  EXPECT_EQ(tombstones("relation_link"), 2);
  EXPECT_EQ(tombstones("attachment"), 1);
  EXPECT_EQ(schemas.calls(), (std::vector<std::vector<std::string>>{{collection.uid}}));

  // The live page is kept and moved to the top level; its child stays with it.
  const Page rescued = reload(late);
  EXPECT_EQ(rescued.parentUid, std::nullopt);
  EXPECT_GT(rescued.sortKey, other.sortKey);
  EXPECT_EQ(reload(lateChild).parentUid, late.uid);
  EXPECT_TRUE(reload(lateChild).isTrashed());
  const Page freed = reload(lateEntry);
  EXPECT_EQ(freed.parentUid, std::nullopt);
  EXPECT_EQ(freed.collectionUid, std::nullopt);

  waitForSweeps(1);
  EXPECT_EQ(sweep->results[0], 1);  // the purged page's file alone
  EXPECT_FALSE(fs::exists(storedFile(std::string(64, 'a') + ".png")));
  EXPECT_TRUE(fs::exists(storedFile("leftover.part")));  // left to maintenance
  EXPECT_TRUE(fs::exists(storedFile(std::string(64, 'b') + ".png")));
  EXPECT_FALSE(fs::exists(folders->subfolder(AttachmentFiles::kThumbsFolder) / (std::string(64, 'a') + ".png")));
  EXPECT_TRUE(fs::exists(folders->subfolder(AttachmentFiles::kThumbsFolder) / (std::string(64, 'b') + ".png")));
}

TEST_F(PurgeTrashTest, TwelveHundredPagesInChunks) {
  const Page root = makePage("root");
  awaitTask(db->transaction([&](SqlSession& s) {
    std::vector<SqlArgs> pagesRows;
    std::vector<SqlArgs> blockRows;
    for (int i = 0; i < 1199; ++i) {
      const std::string uid = testing::numbered("p", i);
      pagesRows.push_back({uid, root.uid});
      blockRows.push_back({testing::numbered("b", i), uid});
    }
    s.executeBatch("INSERT INTO pages (uid, parent_uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                   "VALUES (?, ?, 'page', 'x', 'a0', 1, 1, 1, 'h')",
                   pagesRows);
    s.executeBatch("INSERT INTO blocks (uid, page_uid, sort_key, type, created_at, updated_at, hlc) "
                   "VALUES (?, ?, 'a0', 'paragraph', 1, 1, 'h')",
                   blockRows);
    // Every hundredth page has a file of its own; the names are read in
    // slices too.
    for (int i = 99; i < 1199; i += 100) {
      const std::string sha = testing::numbered(std::string(60, 'c').c_str(), 1000 + i);
      s.execute("INSERT INTO attachments (uid, page_uid, sha256, ext, original_name, mime, size, created_at, hlc) "
                "VALUES (?, ?, ?, 'png', 'x.png', 'image/png', 5, 1, 'h')",
                {testing::numbered("att", i), testing::numbered("p", i), sha});
    }
  }));
  for (int i = 99; i < 1199; i += 100) {
    writeFile(storedFile(testing::numbered(std::string(60, 'c').c_str(), 1000 + i) + ".png"));
  }
  awaitTask(trash->moveToTrash(root.uid));
  awaitTask(purge->call({root.uid}));
  EXPECT_EQ(count("SELECT count(*) AS n FROM pages"), 0);
  EXPECT_EQ(count("SELECT count(*) AS n FROM blocks"), 0);
  EXPECT_EQ(tombstones("page"), 1200);
  EXPECT_EQ(tombstones("block"), 1199);
  waitForSweeps(1);
  EXPECT_EQ(sweep->results[0], 11);
  EXPECT_EQ(testing::cliScalar(file(), "PRAGMA integrity_check"), "ok");
}

TEST_F(PurgeTrashTest, AFailureKeepsEveryGroupAndSkipsTheSweep) {
  const Page first = makePage("first");
  const Page second = makeCollection("second");
  awaitTask(trash->moveToTrash(first.uid));
  awaitTask(trash->moveToTrash(second.uid));
  FailingSchemaPurge failing;
  const std::string before = snapshot();
  EXPECT_THROW(awaitTask(makePurge(failing)->call({first.uid, second.uid})), StoreWriteFailure);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(log->entries().size(), 1u);
  QCoreApplication::processEvents();
  EXPECT_TRUE(sweep->results.empty());
}

TEST_F(PurgeTrashTest, ExpiredGroupsOnlyAndAPurgeOfNoFilesSweepsNothing) {
  const Page old = makePage("old");
  const Page recent = makePage("recent");
  awaitTask(trash->moveToTrash(old.uid));
  clock.advance(std::chrono::days(2));
  awaitTask(trash->moveToTrash(recent.uid));
  clock.advance(std::chrono::days(29));
  EXPECT_EQ(awaitTask(purge->purgeExpired()), 1);
  EXPECT_EQ(load(old.uid), std::nullopt);
  EXPECT_TRUE(load(recent.uid).has_value());
  // The purged page had no attachment: no sweep starts.
  writeFile(storedFile("stray"));
  awaitTask(purge->call({}));
  QCoreApplication::processEvents();
  EXPECT_TRUE(sweep->results.empty());
  EXPECT_TRUE(fs::exists(storedFile("stray")));

  // Nothing expired: nothing is written and no sweep starts.
  const std::string before = snapshot();
  const std::int64_t changesBefore = run([](SqlSession& s) { return s.totalChanges(); });
  EXPECT_EQ(awaitTask(purge->purgeExpired()), 0);
  EXPECT_EQ(run([](SqlSession& s) { return s.totalChanges(); }), changesBefore);
  EXPECT_EQ(snapshot(), before);
  QCoreApplication::processEvents();
  EXPECT_TRUE(sweep->results.empty());
  EXPECT_TRUE(fs::exists(storedFile("stray")));
}

// The sweep runs after the commit, on its own; a workspace swap may drop the
// purge and the sweep's owner meanwhile. The running sweep keeps its object.
TEST_F(PurgeTrashTest, ARunningSweepOutlivesThePurgeAndItsOwner) {
  const Page page = makePage("pictures");
  const std::string name = std::string(64, 'd') + ".png";
  addAttachment("att-d", page.uid, std::string(64, 'd'));
  writeFile(storedFile(name));
  awaitTask(trash->moveToTrash(page.uid));
  const std::weak_ptr<testing::NotifyingSweep> running = sweep;
  awaitTask(purge->call({page.uid}));
  purge.reset();
  sweep.reset();
  waitUntil([&] { return running.expired(); });
  EXPECT_TRUE(running.expired());
  EXPECT_FALSE(fs::exists(storedFile(name)));
}

// Removing an image from a live page leaves its row and file for the undo;
// emptying the trash meanwhile must not take them, nor a file a purged row
// shares with a live one.
TEST_F(PurgeTrashTest, OnlyThePurgedPagesRowsAndUnsharedFilesGo) {
  const Page live = makePage("live");
  const Page gone = makePage("gone");
  struct Row {
    const char* uid;
    const Page* page;
    char sha;
    bool rowStays;
    bool fileStays;
  };
  const std::vector<Row> rows = {
      {"att-removed-image", &live, 'e', true, true},  // no block names it any more
      {"att-shared-live", &live, 'f', true, true},
      {"att-shared-gone", &gone, 'f', false, true},   // same content as a live row
      {"att-own", &gone, '1', false, false},
  };
  for (const Row& row : rows) {
    const std::string sha(64, row.sha);
    addAttachment(row.uid, row.page->uid, sha);
    writeFile(storedFile(sha + ".png"));
  }
  sql("UPDATE pages SET cover = NULL WHERE uid = ?", {live.uid});  // the removed image: nothing names its row
  awaitTask(trash->moveToTrash(gone.uid));
  awaitTask(purge->call({gone.uid}));
  waitForSweeps(1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.uid);
    EXPECT_EQ(count(std::string("SELECT count(*) AS n FROM attachments WHERE uid = '") + row.uid + "'"),
              row.rowStays ? 1 : 0);
    EXPECT_EQ(fs::exists(storedFile(std::string(64, row.sha).append(".png"))), row.fileStays);
  }
  EXPECT_EQ(tombstones("attachment"), 2);
}

TEST_F(PurgeTrashTest, HeldFilesSurviveTheSweep) {
  const std::string name = std::string(64, 'c') + ".jpg";
  writeFile(storedFile(name));
  writeFile(storedFile(name + ".part"));
  {
    const auto holding = files->hold(name);
    EXPECT_EQ(awaitTask(files->sweep()), 0);
    EXPECT_TRUE(fs::exists(storedFile(name)));
    EXPECT_TRUE(fs::exists(storedFile(name + ".part")));
  }
  EXPECT_EQ(awaitTask(files->sweep()), 2);
}

}  // namespace
}  // namespace vellumo
