// Remote records applied through the sync store: stamped by the private
// clock, reported to the applying sink, never to the outbox.
#include "store/write/sync_local_store.h"

#include <gtest/gtest.h>

#include "store/write/save_blocks.h"
#include "store/write/stored_file_name.h"
#include "store/write/unit_of_work.h"
#include "store/write_path_fixture.h"

namespace vellumo {
namespace {

using testing::awaitTask;

class SyncLocalStoreTest : public testing::WritePathTest {};

TEST_F(SyncLocalStoreTest, AppliedBlocksAreStampedPrivatelyAndNeverReachTheOutbox) {
  insertPage("p1", "Remote page");
  // The save below takes both its context and its stamps from this store, while the unit of work
  // is the fixture's. That is what steers the reports to the store's sink and away from the
  // fixture's.
  SyncLocalStore store(*db, clock);
  HlcSource stamps(store.sink());
  SaveBlocks save(store.context(), *unitOfWork, stamps);
  Block block;
  block.uid = "b1";
  block.pageUid = "p1";
  block.type = "paragraph";
  block.text = BlockText::decodeStored(R"([{"t":"from the server"}])");
  // Saves b1 and deletes "gone", a block that was not stored before; its uid is recorded all the
  // same.
  auto saving = save.call({"p1", {block}, {"gone"}});
  awaitTask(std::move(saving));

  const auto recorded = store.sink().takeRecorded();
  EXPECT_EQ(recorded.at("block"), (std::vector<std::string>{"b1", "gone"}));
  EXPECT_TRUE(sink.reports().empty());  // the outbox sink of the app saw nothing
  const auto hlc = run([](SqlSession& s) { return s.select("SELECT hlc FROM blocks WHERE uid = 'b1'").at(0).text("hlc"); });
  // The node is the last 32 characters of the stamp. A shorter stamp would make substr throw.
  EXPECT_EQ(hlc.substr(hlc.size() - 32), ApplyingSink::kPlaceholderNode);
  // Taking the record empties it, so a second take must not return the same uids again.
  EXPECT_TRUE(store.sink().takeRecorded().empty());
}

TEST(SyncLocalStoreTouchedBlocksTest, CollectsPerPageUntilCleared) {
  testing::ManualClock clock;
  testing::TempFolder temp;
  auto db = AppDatabase::openInBackground(temp / "db.sqlite");
  SyncLocalStore store(*db, clock);
  store.noteChangedBlocks("p1", {"a", "b"});
  // b is noted twice but kept once, since the uids of a page are merged into a set.
  store.noteChangedBlocks("p1", {"b", "c"});
  store.noteRemovedBlocks("p2", {"x"});
  EXPECT_EQ(store.changedBlocks().at("p1"), (std::set<std::string>{"a", "b", "c"}));
  EXPECT_EQ(store.removedBlocks().at("p2"), std::set<std::string>{"x"});
  store.clearTouchedBlocks();
  EXPECT_TRUE(store.changedBlocks().empty());
  awaitTask(db->closeQuietly());
}

TEST(StoredFileNameTest, TheHashWithItsExtensionOrAlone) {
  const std::string hash(64, 'a');
  EXPECT_EQ(StoredFileName::of({hash, "png", 10}), hash + ".png");
  // Without an extension the dot is left out too.
  EXPECT_EQ(StoredFileName::of({hash, "", 10}), hash);
}

}  // namespace
}  // namespace vellumo
