// Attachment rows: insert and report, reads, orphan removal with tombstones;
// the tombstone lookups of the sync engine.
#include <gtest/gtest.h>

#include "store/write/attachment_store.h"
#include "store/write/sync_tombstones.h"
#include "store/write_path_fixture.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using Report = testing::RecordingSyncSink::Report;

// Writes attachment rows in units of work, reads them back through the store's static lookups and
// compares them with values built by one helper, which fixes all fields but the uid, the page, the
// block, the creation time and a stamp derived from the uid. The recording sink shows what each
// unit reported. Orphan removal is checked from three sides: the rows that stay, the tombstones
// written and the report. The last test uses the tombstone lookups alone, without attachment rows.
Attachment attachment(const std::string& uid, const std::string& pageUid, std::optional<std::string> blockUid,
                      std::int64_t createdAt = 10) {
  return {uid,  pageUid, std::move(blockUid), std::string(64, 'a'), "png", "photo.png", "image/png", 1234, 640,
          std::nullopt, Attachment::Time(std::chrono::milliseconds(createdAt)), "stamp-" + uid};
}

class AttachmentStoreTest : public testing::WritePathTest {
 protected:
  // Hands back whatever the unit returns, so a test can use the result directly. A failed unit
  // comes out as an exception.
  template <typename F>
  auto write(F fn) {
    return awaitTask(unitOfWork->runLabelled("attachments", std::move(fn)));
  }
  void insertBlock(const std::string& uid, const std::string& pageUid) {
    run([=](SqlSession& s) {
      s.execute("INSERT INTO blocks (uid, page_uid, sort_key, type, created_at, updated_at, hlc) "
                "VALUES (?, ?, 'a0', 'image', 1, 1, 'h')",
                {uid, pageUid});
    });
  }
};

TEST_F(AttachmentStoreTest, InsertReportsAndReadsBackEveryField) {
  insertPage("p1", "Home");
  // Sorts first by uid but is created later, at 20 against 10. The page's list therefore shows
  // creation order, while the reports follow the order of insertion.
  const Attachment later = attachment("b-att", "p1", "blk", 20);
  const Attachment first = attachment("z-att", "p1", std::nullopt, 10);
  write([&](SqlSession& s) {
    AttachmentStore(*context).insert(s, later);
    AttachmentStore(*context).insert(s, first);
  });
  EXPECT_EQ(sink.reports(), (std::vector<Report>{{"attachment", {"b-att"}}, {"attachment", {"z-att"}}}));
  const auto ofPage = run([](SqlSession& s) { return AttachmentStore::attachmentsOfPage(s, "p1"); });
  EXPECT_EQ(ofPage, (std::vector<Attachment>{first, later}));
  EXPECT_EQ(run([](SqlSession& s) { return AttachmentStore::byUid(s, "b-att"); }), later);
  EXPECT_EQ(run([](SqlSession& s) { return AttachmentStore::byUid(s, "none"); }), std::nullopt);
  EXPECT_EQ(count("SELECT count(*) AS n FROM attachments WHERE blob_id IS NULL"), 2);

  // A repeated uid fails the unit and leaves nothing of it.
  EXPECT_THROW(write([&](SqlSession& s) {
                 // This insert is valid by itself and is undone with the failing one after it, so
                 // the count stays at 2 instead of rising to 3.
                 AttachmentStore(*context).insert(s, attachment("new", "p1", std::nullopt));
                 AttachmentStore(*context).insert(s, first);
               }),
               StoreWriteFailure);
  EXPECT_EQ(count("SELECT count(*) AS n FROM attachments"), 2);
}

TEST_F(AttachmentStoreTest, OrphansAreDeletedAndTombstonedWhatIsStillShownStays) {
  // A page's cover refers to an attachment as "att:" followed by its uid.
  insertPage("p1", "Home", 1, "cover = 'att:cover-now'");
  insertPage("p2", "Other");
  insertBlock("image", "p1");
  write([&](SqlSession& s) {
    const AttachmentStore store(*context);
    EXPECT_EQ(store.deleteOrphans(s), 0);
    // Two of the six are still shown: "cover-now" is named by p1's cover and "in-image" belongs to
    // an existing block. The other four are orphans: p1's cover names another file, p2 has no
    // cover, "deleted-block" does not exist, and the page "purged" does not exist although the
    // block "image" does.
    for (const Attachment& a : {attachment("cover-now", "p1", std::nullopt), attachment("cover-old", "p1", std::nullopt),
                                attachment("cover-none", "p2", std::nullopt), attachment("in-image", "p1", "image"),
                                attachment("in-deleted", "p1", "deleted-block"),
                                attachment("page-gone", "purged", "image")}) {
      store.insert(s, a);
    }
  });
  EXPECT_EQ(count("SELECT count(*) AS n FROM sync_tombstones"), 0);
  // Drops the reports of the six inserts, so that only the removal's report is left to count.
  sink.clear();
  const int deleted = write([&](SqlSession& s) { return AttachmentStore(*context).deleteOrphans(s); });
  EXPECT_EQ(deleted, 4);
  const auto rows = run([](SqlSession& s) { return s.select("SELECT uid FROM attachments ORDER BY uid"); });
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text("uid"), "cover-now");
  EXPECT_EQ(rows[1].text("uid"), "in-image");
  const auto tombstones = run([](SqlSession& s) {
    // Asks for five uids, including the surviving "in-image", which has no tombstone, so four come
    // back.
    return SyncTombstones::ofUids(s, "attachment", {"cover-old", "cover-none", "in-deleted", "page-gone", "in-image"});
  });
  EXPECT_EQ(tombstones.size(), 4u);
  // The four deletions arrive as one report with four uids, not as four reports.
  ASSERT_EQ(sink.reports().size(), 1u);
  EXPECT_EQ(sink.reports()[0].second.size(), 4u);
}

TEST_F(AttachmentStoreTest, TombstoneLookupsAnswerNothingForAnUnknownEntity) {
  std::vector<std::string> many;
  // SQLite limits the bound parameters of a statement, so a long list is where a lookup by uids
  // could fall short. All 1100 have to come back.
  for (int i = 0; i < 1100; ++i) {
    // Appended rather than "u" + ...: GCC 12 misreports that form.
    std::string uid = "u";
    uid += std::to_string(i);
    many.push_back(std::move(uid));
  }
  write([&](SqlSession& s) { context->tombstone(s, "view", many); });
  run([&](SqlSession& s) {
    EXPECT_TRUE(SyncTombstones::ofEntity(s, "page").empty());
    EXPECT_EQ(SyncTombstones::ofEntity(s, "view").size(), 1100u);
    EXPECT_EQ(SyncTombstones::ofUids(s, "view", many).size(), 1100u);
    // "u7" lies within u0 to u1099, so there is a value to dereference. The next line finds
    // nothing for the same uid, because the entity is part of the lookup.
    EXPECT_EQ(SyncTombstones::one(s, "view", "u7")->hlc.size(), 51u);
    EXPECT_FALSE(SyncTombstones::one(s, "page", "u7"));
    SyncTombstones::remove(s, "view", many);
    EXPECT_TRUE(SyncTombstones::ofEntity(s, "view").empty());
  });
}

}  // namespace
}  // namespace vellumo
