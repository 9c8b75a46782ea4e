// Remote deletions: what each entity's delete removes at once, and the
// orphan cleanup that follows level by level, keeping a subpage with
// unsent changes.
#include <gtest/gtest.h>

#include "store/engine/derived_uid.h"
#include "sync/apply/orphan_cleanup.h"
#include "sync/apply_fixture.h"

namespace vellumo {
namespace {

using testing::kDeviceA;
using testing::Records;
using testing::stampAt;
using testing::uidOf;
using Json = nlohmann::ordered_json;

// Deleting goes in two steps: the remote deletion takes the row and what belongs to it alone, and
// the applier remembers the parent; the cleanup then tombstones the records left below it.
class RemoteDeletesTest : public testing::ApplyTest {
 protected:
  // A new cleanup is built on each call. What it has to look at comes from the applier, so it
  // finds the deletions applied since the last drain.
  OrphanCleanup::Result cleanUp() {
    return run([this](SqlSession& s) {
      OrphanCleanup cleanup(applier, adapters, hlc, store, outbox, clock);
      return cleanup.tombstoneOrphans(s);
    });
  }
  // The wall time stays at 100 and the counter rises, so each stamp is later than the one before,
  // and a deletion made after its record beats it. Within a braced list the calls run from left to
  // right.
  std::string next() { return stampAt(100, ++counter, kDeviceA); }
  int counter = 0;
};

TEST_F(RemoteDeletesTest, APageDeletionRemovesThePageAndItsTitleRowAndLeavesItsBlocksToTheCleanup) {
  const std::string page = uidOf(1);
  const std::string block = uidOf(2);
  apply({Records::page(page, next(), "Doomed"), Records::block(block, next(), page, "body")});
  run([&](SqlSession& s) {
    // Visits and the "pos:" entry belong to this device and have no records of their own, so no
    // later deletion would clear them; they must go with the page.
    s.execute("INSERT INTO page_visits (page_uid, opened_at) VALUES (?, 1)", {page});
    s.execute("INSERT INTO meta (\"key\", value) VALUES (?, '{}')", {"pos:" + page});
  });
  EXPECT_EQ(applyOne(Records::deletion("page", page, next())), ApplyOutcome::applied);
  EXPECT_EQ(count("SELECT count(*) AS n FROM pages"), 0);
  EXPECT_EQ(count("SELECT count(*) AS n FROM search_rows WHERE ref = 't:" + page + "'"), 0);
  EXPECT_EQ(count("SELECT count(*) AS n FROM page_visits"), 0);
  EXPECT_EQ(count("SELECT count(*) AS n FROM meta WHERE \"key\" LIKE 'pos:%'"), 0);
  // The block outlives its page until the cleanup runs, and the tables must count as intact in
  // that state too.
  EXPECT_EQ(plain(block), "body");
  expectIntact("before the cleanup");

  const OrphanCleanup::Result result = cleanUp();
  EXPECT_EQ(result.tombstoned, 1);
  EXPECT_EQ(plain(block), std::nullopt);
  // The block's deletion was decided here and not sent by another device, so its tombstone has a
  // local stamp and is queued for the others.
  const std::string stamp = *tombstone("block", block);
  EXPECT_EQ(stamp.substr(stamp.size() - 32), testing::kLocalDevice);
  EXPECT_TRUE(inOutbox("block", block));
  EXPECT_EQ(syncCodes().back(), "info orphans_tombstoned {records: 1}");
  expectIntact("after the cleanup");
}

TEST_F(RemoteDeletesTest, TheCleanupGoesDownTwoLevelsAndKeepsASubpageWithUnsentChanges) {
  const std::string top = uidOf(1);
  const std::string child = uidOf(2);
  const std::string grandchild = uidOf(3);
  const std::string childBlock = uidOf(4);
  const std::string grandBlock = uidOf(5);
  const std::string unsent = uidOf(6);
  const std::string unsentBlock = uidOf(7);
  // Below top hang two branches: child with its block and grandchild, which has a block too, and a
  // subpage with one block that will have unsent changes.
  apply({Records::page(top, next(), "Top"), Records::page(child, next(), "Child", top),
         Records::page(grandchild, next(), "Grandchild", child), Records::block(childBlock, next(), child, "c"),
         Records::block(grandBlock, next(), grandchild, "g"), Records::page(unsent, next(), "Made offline", top),
         Records::block(unsentBlock, next(), unsent, "keep me")});
  // The offline subpage was changed here and not pushed yet.
  run([&](SqlSession& s) { store.enqueue(s, "page", unsent, 1); });

  ASSERT_EQ(applyOne(Records::deletion("page", top, next())), ApplyOutcome::applied);
  const OrphanCleanup::Result result = cleanUp();
  // Going down one level would find child but miss grandchild and grandBlock, whose parents become
  // tombstones only during the cleanup itself.
  EXPECT_EQ(result.tombstoned, 4);  // child, grandchild and their blocks
  EXPECT_EQ(result.rescued, 1);
  for (const std::string& uid : {child, grandchild}) EXPECT_TRUE(tombstone("page", uid)) << uid;
  for (const std::string& uid : {childBlock, grandBlock}) EXPECT_TRUE(tombstone("block", uid)) << uid;
  EXPECT_EQ(title(unsent), "Made offline");
  // The rescued page moves to the top level, because its former parent no longer exists. An empty
  // result could also mean a missing row; the title check before it rules that out.
  EXPECT_EQ(text("SELECT parent_uid AS v FROM pages WHERE uid = ?", {unsent}), std::nullopt);
  EXPECT_EQ(plain(unsentBlock), "keep me");
  EXPECT_TRUE(inOutbox("page", unsent));
  EXPECT_EQ(syncCodes().back(), "info orphans_tombstoned {records: 4}");
  // The cleanup's own deletions are worked off within the same call, so nothing is left for the
  // next one.
  EXPECT_TRUE(applier.drainTouched().empty());
  expectIntact("after the cascade");
}

TEST_F(RemoteDeletesTest, APropertyDeletionTakesItsOptionsValuesAndLinksButNotTheViews) {
  const std::string collection = uidOf(1);
  const std::string entry = uidOf(2);
  const std::string property = uidOf(3);
  const std::string option = uidOf(4);
  const std::string view = uidOf(5);
  Json prop{{"collectionUid", collection}, {"name", "Tag"}, {"type", "text"}, {"config", Json::object()},
            {"sortKey", "a0"}, {"deletedAt", nullptr}, {"createdAt", 1}, {"updatedAt", 1}};
  Json opt{{"propertyUid", property}, {"name", "red"}, {"color", nullptr}, {"statusGroup", nullptr},
           {"sortKey", "a0"}, {"deletedAt", nullptr}, {"updatedAt", 1}};
  // The value points to both its entry and its property, so the property's deletion alone is
  // enough to orphan it.
  Json value{{"pageUid", entry}, {"propertyUid", property}, {"value", Json::array({Json{{"t", "hello"}}})}, {"textValue", "hello"},
             {"numValue", nullptr}, {"numValue2", nullptr}, {"legacyValue", nullptr}, {"updatedAt", 1}};
  Json viewPayload{{"collectionUid", collection}, {"name", "All"}, {"type", "table"}, {"config", Json::object()},
                   {"sortKey", "a0"}, {"deletedAt", nullptr}, {"updatedAt", 1}};
  // The uid follows from entry and property, so devices that set the same value independently meet
  // in one row.
  const std::string valueUid = DerivedUid::propertyValue(entry, property);
  // Parents come before what refers to them, so all six records apply at once and none is parked.
  // The value is sent as uid 77 to show that its own uid is not used.
  const PageApplyResult applied =
      apply({Records::page(collection, next(), "Books"), Records::page(entry, next(), "Dune", collection),
             Records::live("property", property, next(), prop), Records::live("property_option", option, next(), opt),
             Records::live("property_value", uidOf(77), next(), value),
             Records::live("view", view, next(), viewPayload)});
  ASSERT_EQ(applied.outcomes, std::vector<ApplyOutcome>(6, ApplyOutcome::applied));
  // The value sits under its derived uid whatever the record said.
  EXPECT_EQ(count("SELECT count(*) AS n FROM property_values WHERE uid = '" + valueUid + "'"), 1);
  EXPECT_EQ(count("SELECT count(*) AS n FROM search_rows WHERE kind = 'p'"), 1);

  ASSERT_EQ(applyOne(Records::deletion("property", property, next())), ApplyOutcome::applied);
  // The option and the value. The view refers to the collection, which still exists, so it stays.
  EXPECT_EQ(cleanUp().tombstoned, 2);
  EXPECT_EQ(count("SELECT count(*) AS n FROM property_options"), 0);
  EXPECT_EQ(count("SELECT count(*) AS n FROM property_values"), 0);
  EXPECT_EQ(count("SELECT count(*) AS n FROM search_rows WHERE kind = 'p'"), 0);
  EXPECT_EQ(count("SELECT count(*) AS n FROM views"), 1);
  // The tombstone must carry the derived uid too; under the uid 77 of the record it would not stop
  // an older version of the value from coming back.
  EXPECT_TRUE(tombstone("property_value", valueUid));
  expectIntact("after the property");
}

TEST_F(RemoteDeletesTest, DeletionsOfMissingRowsAndOfTombstones) {
  // A block deletion removes the attachments of that block in the cleanup.
  const std::string page = uidOf(1);
  const std::string block = uidOf(2);
  const std::string attachment = uidOf(3);
  // The attachment names both the page and the block. The page stays alive in this test, so its
  // removal shows that losing the block is enough.
  Json file{{"pageUid", page}, {"blockUid", block}, {"sha256", std::string(64, 'a')}, {"ext", "png"},
            {"originalName", "a.png"}, {"mime", "image/png"}, {"size", 3}, {"width", nullptr},
            {"height", nullptr}, {"createdAt", 1}, {"blobId", nullptr}};
  apply({Records::page(page, next(), "P"), Records::block(block, next(), page, "img"),
         Records::live("attachment", attachment, next(), file)});
  ASSERT_EQ(applyOne(Records::deletion("block", block, next())), ApplyOutcome::applied);
  EXPECT_EQ(cleanUp().tombstoned, 1);
  EXPECT_EQ(count("SELECT count(*) AS n FROM attachments"), 0);

  // Deleting what is only a tombstone here takes the remote stamp.
  const std::string later = stampAt(900, 0, kDeviceA);
  // The row is gone and the tombstone has a stamp at 100, so the deletion at 900 is newer. It is
  // applied and not parked, since the uid is known here.
  EXPECT_EQ(applyOne(Records::deletion("block", block, later)), ApplyOutcome::applied);
  EXPECT_EQ(tombstone("block", block), later);
  // Whatever the block's deletion left to clean up is dropped, so the check below concerns the
  // view alone.
  applier.drainTouched();
  // A view deletion needs no cleanup.
  const std::string view = uidOf(4);
  // This payload has no config and no deletedAt, unlike the view in the test above, and is applied
  // all the same.
  Json viewPayload{{"collectionUid", page}, {"name", "All"}, {"type", "table"}, {"sortKey", "a0"}, {"updatedAt", 1}};
  ASSERT_EQ(applyOne(Records::live("view", view, next(), viewPayload)), ApplyOutcome::applied);
  EXPECT_EQ(applyOne(Records::deletion("view", view, next())), ApplyOutcome::applied);
  EXPECT_TRUE(applier.drainTouched().empty());
  log->clear();
  // With no deleted parent remembered the cleanup changes nothing and logs nothing, not even an
  // entry with 0 records.
  EXPECT_EQ(cleanUp().tombstoned, 0);
  EXPECT_TRUE(syncCodes().empty());
  expectIntact("after the deletions");
}

}  // namespace
}  // namespace vellumo
