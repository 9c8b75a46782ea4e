// The block save: one "blocks" unit writing blocks, stamps, tombstones,
// links, the search index, the page's edit time and the sync reports; its
// rollback; the block codec's round trip; backlinks and search texts.
#include <gtest/gtest.h>

#include "store/write/block_store.h"
#include "store/write/link_index.h"
#include "store/write/link_queries.h"
#include "store/write/save_blocks.h"
#include "store/collections/search_texts.h"
#include "store/sqlite_cli.h"  // IWYU: cliScalar
#include "store/write_path_fixture.h"

namespace vellumo {
namespace {

using nlohmann::ordered_json;
using testing::awaitTask;
using testing::cliScalar;
using Report = testing::RecordingSyncSink::Report;

// A new block as an editor would send it: no stamp and depth untouched. The sort key is the uid
// with an "a" in front, so blocks of one page sort by uid unless a test sets its own key.
Block makeBlock(const std::string& uid, const std::string& pageUid, const std::string& runsJson,
                std::string type = "paragraph") {
  Block block;
  block.uid = uid;
  block.pageUid = pageUid;
  block.sortKey = "a" + uid;
  block.type = std::move(type);
  block.text = BlockText::fromJson(ordered_json::parse(runsJson));
  block.createdAt = Block::Time(std::chrono::milliseconds(1000));
  return block;
}

class SaveBlocksTest : public testing::WritePathTest {
 protected:
  void SetUp() override {
    WritePathTest::SetUp();
    saver = std::make_unique<SaveBlocks>(*context, *unitOfWork, stamps);
    insertPage("p1", "Home");
    insertPage("p2", "Target");
  }
  // Runs the complete save and waits for it; the returned blocks carry the stamps and times that
  // were written, which later steps use as the loaded version.
  std::vector<Block> save(BlockChanges changes) { return awaitTask(saver->call(std::move(changes))); }
  std::string scalar(const std::string& sql) { return cliScalar(file(), sql); }
  // Every table the save writes, as one text, to compare before and after.
  std::string snapshot() {
    std::string all;
    // base_hlc is null for a new block, and joining text with NULL gives NULL, which group_concat
    // skips. Without the coalesce such a block would drop out of the comparison.
    for (const char* sql : {"SELECT group_concat(uid || hlc || text || coalesce(base_hlc, '-')) FROM blocks",
                            "SELECT group_concat(entity || uid || hlc) FROM sync_tombstones",
                            "SELECT group_concat(source_block_uid || target_page_uid || kind) FROM links",
                            "SELECT group_concat(id || ref) FROM search_rows",
                            "SELECT group_concat(rowid || body) FROM search_words",
                            "SELECT group_concat(uid || edited_at) FROM pages",
                            "SELECT group_concat(uid) FROM sync_outbox"}) {
      all += scalar(sql) + "|";
    }
    return all;
  }

  // Declared before the saver, which is given this source, so it is built earlier and destroyed
  // later.
  HlcSource stamps{sink};
  std::unique_ptr<SaveBlocks> saver;
};

TEST_F(SaveBlocksTest, OneSaveWritesEverythingInOneUnit) {
  insertPage("old", "Old");
  // A new database has no sync_outbox, so the test creates it to see which uids a save queues
  // there.
  run([](SqlSession& s) {
    s.execute("CREATE TABLE IF NOT EXISTS sync_outbox (entity TEXT NOT NULL, uid TEXT NOT NULL, "
              "enqueued_at INTEGER NOT NULL, PRIMARY KEY(entity, uid))");
  });
  // Stores the block that the second save deletes. The sink is cleared afterwards, so the reports
  // compared at the end belong to the second save alone.
  save({"p1", {makeBlock("gone", "p1", R"([{"t":"soon removed"}])")}, {}});
  sink.clear();
  clock.advance(std::chrono::minutes(1));

  // This block points at p2 twice, as a mention and as its page property, and mentions old twice.
  // A links row is keyed by block and target, so two rows result: p2 as page_link and old as
  // mention.
  Block link = makeBlock("b2", "p1", R"([{"t":"see "},{"p":"p2"},{"t":" and "},{"p":"old"},{"p":"old"}])",
                         "pageLink");
  link.props = {{"page", "p2"}};
  const auto stored = save({"p1", {makeBlock("b1", "p1", R"([{"t":"Ärger im Büro"}])"), link}, {"gone", "never"}});

  ASSERT_EQ(stored.size(), 2u);
  // Stamps rise strictly within one save, in the order the blocks were passed.
  EXPECT_LT(stored[0].hlc, stored[1].hlc);
  EXPECT_EQ(stored[0].updatedAt, clock.now());
  EXPECT_EQ(scalar("SELECT count(*) FROM blocks"), "2");
  // "never" was not stored, yet its deletion leaves a tombstone just like that of "gone".
  EXPECT_EQ(scalar("SELECT group_concat(uid) FROM sync_tombstones WHERE entity = 'block' ORDER BY uid"), "gone,never");
  // The page link and one mention per other page; the target's own mention
  // is the page link.
  EXPECT_EQ(scalar("SELECT group_concat(target_page_uid || ':' || kind, ' ') FROM "
                   "(SELECT * FROM links ORDER BY target_page_uid)"),
            "old:mention p2:page_link");
  EXPECT_EQ(scalar("SELECT group_concat(ref, ' ') FROM (SELECT ref FROM search_rows ORDER BY ref)"), "b:b1 b:b2");
  // The word index ignores case and diacritics, so "arger" finds "Ärger".
  EXPECT_EQ(scalar("SELECT count(*) FROM search_words WHERE search_words MATCH 'arger'"), "1");
  EXPECT_EQ(scalar("SELECT edited_at FROM pages WHERE uid = 'p1'"), std::to_string(clock.nowMs()));
  // The edit time is local: the page is neither stamped nor reported.
  EXPECT_EQ(scalar("SELECT hlc || ' ' || updated_at FROM pages WHERE uid = 'p1'"), "page-hlc 1");
  // Saved blocks are reported first and deleted ones second, each as one group. Neither the links
  // nor the page appear.
  EXPECT_EQ(sink.reports(), (std::vector<Report>{{"block", {"b1", "b2"}}, {"block", {"gone", "never"}}}));
  EXPECT_EQ(scalar("SELECT group_concat(uid, ' ') FROM (SELECT uid FROM sync_outbox ORDER BY uid)"), "b1 b2 gone never");
}

TEST_F(SaveBlocksTest, AFaultMidSaveLeavesTheDatabaseExactlyAsBefore) {
  save({"p1", {makeBlock("b1", "p1", R"([{"t":"first"}])")}, {}});
  const std::string before = snapshot();
  // The links rows come after blocks, tombstones, the edit time and the
  // search rows: failing there undoes all of them.
  run([](SqlSession& s) {
    s.execute("CREATE TRIGGER fault BEFORE INSERT ON links BEGIN SELECT RAISE(ABORT, 'injected'); END");
  });
  clock.advance(std::chrono::minutes(1));
  bool callbackRan = false;
  // The save is run through write inside a unit opened here, so the callback belongs to the same
  // transaction and must not run once that is rolled back.
  auto failing = unitOfWork->runLabelled("blocks", [&](SqlSession& s) {
    Transactions::afterCommit(s, [&callbackRan] { callbackRan = true; });
    // The mention of p2 is needed: it causes the insert into links that fires the trigger. The
    // deletion of b1x adds a tombstone that must vanish as well.
    return saver->write(s, {"p1", {makeBlock("b1", "p1", R"([{"t":"second"},{"p":"p2"}])")}, {"b1x"}});
  });
  EXPECT_THROW(awaitTask(std::move(failing)), StoreWriteFailure);
  EXPECT_FALSE(callbackRan);
  EXPECT_EQ(snapshot(), before);
  ASSERT_FALSE(log->lines().empty());
  EXPECT_EQ(log->lines().back()["area"], "blocks");
}

TEST_F(SaveBlocksTest, DepthIsClampedAndBaseStampsFollowTheEditedVersion) {
  // With nothing to save or delete, the call returns an empty list and reports nothing to sync.
  EXPECT_TRUE(save({"p1", {}, {}}).empty());
  EXPECT_TRUE(sink.reports().empty());

  // Depth is kept within 0 to 8: 12 is stored as 8 and -1 as 0. Both blocks are new, so they have
  // no base stamp, but they already count as local edits.
  Block deep = makeBlock("deep", "p1", "[]");
  deep.depth = 12;
  Block shallow = makeBlock("shallow", "p1", "[]");
  shallow.depth = -1;
  const auto first = save({"p1", {deep, shallow}, {}});
  EXPECT_EQ(scalar("SELECT group_concat(uid || ':' || depth || ':' || coalesce(base_hlc, 'null') || ':' || local_edit, ' ') "
                   "FROM (SELECT * FROM blocks ORDER BY uid)"),
            "deep:8:null:1 shallow:0:null:1");

  // Edited from the loaded version: that version is the base. Sent without
  // a stamp although stored: the stored stamp is the base.
  Block edited = first[0];
  Block unstamped = first[1];
  unstamped.hlc.clear();
  // The marks are reset first, so the sum of 2 at the end proves that the second save set both
  // again.
  run([](SqlSession& s) { s.execute("UPDATE blocks SET local_edit = 0"); });
  save({"p1", {edited, unstamped}, {}});
  // The base is the stamp from the first save, not the new one the block receives now.
  EXPECT_EQ(scalar("SELECT base_hlc FROM blocks WHERE uid = 'deep'"), first[0].hlc);
  EXPECT_EQ(scalar("SELECT base_hlc FROM blocks WHERE uid = 'shallow'"), first[1].hlc);
  EXPECT_EQ(scalar("SELECT sum(local_edit) FROM blocks"), "2");
}

TEST_F(SaveBlocksTest, UnknownTypesAndRunsRoundTripAndDamagedRowsReadEmpty) {
  // A block type and a run that this code does not know must come back unchanged, so that saving a
  // page does not lose content it cannot interpret.
  Block future = makeBlock("f1", "p1", R"([{"t":"kept"},{"zz":{"deep":[1,2]},"k":"v"}])", "hologram");
  future.props = {{"zeta", 1}, {"alpha", {{"b", 2}}}};
  save({"p1", {future}, {}});
  const auto read = run([](SqlSession& s) { return BlockStore::blocksOfPage(s, "p1"); });
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].type, "hologram");
  EXPECT_EQ(read[0].text, future.text);
  EXPECT_EQ(read[0].text.toJsonText(), future.text.toJsonText());
  // Props are stored with sorted keys: alpha comes first although zeta was set first.
  EXPECT_EQ(scalar("SELECT props FROM blocks"), R"({"alpha":{"b":2},"zeta":1})");

  // The text is not JSON at all, while the props are valid JSON but an array where an object is
  // expected. Both read as empty, with one log line each.
  run([](SqlSession& s) { s.execute("UPDATE blocks SET text = '{not json', props = '[1]'"); });
  // Asking for the same uid twice returns the block once.
  const auto damaged = run([](SqlSession& s) { return BlockStore::blocksByUids(s, {"f1", "f1"}); });
  ASSERT_EQ(damaged.size(), 1u);
  EXPECT_TRUE(damaged[0].text.runs().empty());
  EXPECT_TRUE(damaged[0].props.is_object() && damaged[0].props.empty());
  std::vector<std::string> codes;
  for (const auto& line : log->lines()) codes.push_back(line["area"].get<std::string>() + "/" + line["code"].get<std::string>());
  EXPECT_EQ(codes, (std::vector<std::string>{"blocks/unreadable_text", "blocks/unreadable_props"}));
}

TEST_F(SaveBlocksTest, APageReadsItsBlocksBySortKeyAndEqualKeysByUid) {
  // Keys as a merge of two devices leaves them: equal keys, inserted out of
  // uid order, between blocks with keys of their own.
  std::vector<Block> blocks;
  // Keys compare by bytes, so "B" (66) sorts before "a" (97) and k3 comes first. The three blocks
  // with key "b" are inserted as k9, k5, k7 and must be read as k5, k7, k9. The index blocks_page
  // covers page and sort key but not the uid, so it does not settle ties.
  for (const auto& [uid, key] : std::vector<std::pair<std::string, std::string>>{
           {"k9", "b"}, {"k1", "c"}, {"k5", "b"}, {"k0", "a"}, {"k7", "b"}, {"k3", "B"}}) {
    Block block = makeBlock(uid, "p1", R"([{"t":"x"}])");
    block.sortKey = key;
    blocks.push_back(block);
  }
  save({"p1", blocks, {}});
  std::vector<std::string> uids;
  for (const Block& block : run([](SqlSession& s) { return BlockStore::blocksOfPage(s, "p1"); })) {
    uids.push_back(block.uid);
  }
  EXPECT_EQ(uids, (std::vector<std::string>{"k3", "k0", "k5", "k7", "k9", "k1"}));
  EXPECT_EQ(scalar("SELECT group_concat(uid, ',') FROM (SELECT uid FROM blocks ORDER BY sort_key, uid)"),
            "k3,k0,k5,k7,k9,k1");
}

TEST_F(SaveBlocksTest, BacklinksLeaveOutTheSelfTrashAndTemplatesNewestFirst) {
  // These pages all get the same 100, so the order of the backlinks has to come from the saves
  // below.
  insertPage("older", "Older", 100);
  insertPage("newer", "Newer", 100);
  insertPage("archived", "Archived", 100, "archived_at = 5");
  insertPage("trashed", "Trashed", 100, "trashed_at = 5");
  insertPage("template", "Template", 100, "is_template = 1");
  const std::string mention = R"([{"t":"to "},{"p":"p2"}])";
  // Saves are a second apart. Trashed, template and p2 itself also link to p2 but must not be
  // listed, while archived is listed and flagged.
  for (const char* page : {"older", "archived", "trashed", "template", "p2"}) {
    save({page, {makeBlock(std::string(page) + "-b", page, mention)}, {}});
    clock.advance(std::chrono::seconds(1));
  }
  // Saved last, so this page leads the list. Its two blocks share one time and are passed as b2,
  // b1; they come back ordered by block uid.
  save({"newer", {makeBlock("newer-b2", "newer", mention), makeBlock("newer-b1", "newer", mention)}, {}});
  const auto backlinks = run([](SqlSession& s) { return LinkQueries::backlinksOf(s, "p2"); });
  std::vector<std::string> seen;
  for (const auto& b : backlinks) seen.push_back(b.sourcePageUid + "/" + b.sourceBlockUid + (b.archived ? "*" : ""));
  EXPECT_EQ(seen, (std::vector<std::string>{"newer/newer-b1", "newer/newer-b2", "archived/archived-b*", "older/older-b"}));
  // A mention adds one space to the plain text, so "to " ends in two spaces.
  EXPECT_EQ(backlinks[0].plain, "to  ");
  EXPECT_EQ(backlinks[0].title, "Newer");
}

TEST_F(SaveBlocksTest, SearchTextsResolveTitlesAndBlocksThatStillExist) {
  save({"p1", {makeBlock("b1", "p1", R"([{"t":"Hello "},{"p":"p2"}])")}, {}});
  // Two hits can be resolved. The deleted block, the unknown page and the unknown kind x get no
  // entry in the result, not an empty text.
  const std::vector<SearchHit> hits = {{"t:p1", "t", "p1"}, {"b:b1", "b", "p1"}, {"b:gone", "b", "p1"},
                                       {"t:missing", "t", "missing"}, {"x:1", "x", "p1"}};
  const auto texts = run([hits](SqlSession& s) { return SearchTexts::resolve(s, hits); });
  EXPECT_EQ(texts, (std::map<std::string, std::string>{{"t:p1", "Home"}, {"b:b1", "Hello  "}}));
}

}  // namespace
}  // namespace vellumo
