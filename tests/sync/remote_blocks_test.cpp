// Remote versions of blocks: the conflict copy that keeps a local edit the
// remote version did not start from, the cases that make none, and the
// upkeep of every remote block write.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sync/apply/conflict_label.h"

#include "sync/apply_fixture.h"

namespace vellumo {
namespace {

using testing::kDeviceA;
using testing::kDeviceB;
using testing::Records;
using testing::stampAt;
using testing::uidOf;
using Json = nlohmann::ordered_json;

// Stamps set the scene for the conflicts: the server's version A at 10, the local edit B at 20,
// and remote versions at 30 that win by stamp. Whether a copy is made then depends on the base the
// remote version names and on the local text.
class RemoteBlocksTest : public testing::ApplyTest {
 protected:
  // The page goes in before its blocks, since a block without its page would be parked and the
  // assertions would fail. Sort keys "a0" and "a1" leave a gap in which a copy can be placed.
  void SetUp() override {
    ApplyTest::SetUp();
    ASSERT_EQ(applyOne(Records::page(pageUid, stampAt(1, 0, kDeviceA), "Notes")), ApplyOutcome::applied);
    // Version A came from the server; a neighbour follows it.
    ASSERT_EQ(applyOne(Records::block(blockUid, versionA, pageUid, "server text", "a0")), ApplyOutcome::applied);
    ASSERT_EQ(applyOne(Records::block(nextUid, stampAt(10, 1, kDeviceA), pageUid, "next", "a1")),
              ApplyOutcome::applied);
  }
  // An edit made here on version A: local_edit 1, stamp B, base A.
  void editLocally(const std::string& runsJson, std::int64_t updatedAt = 5000) {
    // The edit is written past the store, so it is not in the outbox. The plain text is emptied on
    // purpose: whatever is kept of the local version has to come from the runs in text.
    run([=, this](SqlSession& s) {
      s.execute("UPDATE blocks SET text = ?, plain = '', hlc = ?, base_hlc = ?, local_edit = 1, updated_at = ? "
                "WHERE uid = ?",
                {runsJson, localB, versionA, updatedAt, blockUid});
    });
  }
  // Two after SetUp, the block and its neighbour; a conflict copy would make it three.
  std::int64_t blocksOnPage() { return count("SELECT count(*) AS n FROM blocks WHERE page_uid = '" + pageUid + "'"); }

 public:
  // Public because the case table's lambdas reach them through a RemoteBlocksTest reference, which
  // C++ refuses for protected members from within a derived test class.
  std::string pageUid = uidOf(1);
  std::string blockUid = uidOf(2);
  std::string nextUid = uidOf(3);
  std::string versionA = stampAt(10, 0, kDeviceA);
  std::string localB = stampAt(20, 0, testing::kLocalDevice);
};

// The remote version names A as its base while the row stands at B, so its author had not seen the
// local edit. The remote text takes the block, and the local text moves into a new block.
TEST_F(RemoteBlocksTest, AnOverwrittenLocalEditStaysAsALabelledCopyRightAfterTheBlock) {
  editLocally(R"([{"t":"my "},{"t":"edit","m":["italic"]}])", 5000);
  EXPECT_EQ(applyOne(Records::block(blockUid, stampAt(30, 0, kDeviceB), pageUid, "their text", "a0", versionA)),
            ApplyOutcome::applied);
  EXPECT_EQ(plain(blockUid), "their text");
  // The row now holds the server's version, so a further remote version must find no local edit to
  // save.
  EXPECT_EQ(text("SELECT CAST(local_edit AS TEXT) AS v FROM blocks WHERE uid = ?", {blockUid}), "0");

  // The copy's uid is new and unknown here, so it is found as the one block on the page that SetUp
  // did not create.
  const auto copy = run([this](SqlSession& s) {
    return s.select("SELECT * FROM blocks WHERE page_uid = ? AND uid NOT IN (?, ?)", {pageUid, blockUid, nextUid});
  });
  ASSERT_EQ(copy.size(), 1u);
  const BlockRow row = BlockRow::map(copy.front());
  EXPECT_EQ(row.type, "callout");
  // The label is a bold run of its own, with 5000 as the time of the local edit. The line break
  // goes into the first local run, and the marks of the later runs stay.
  EXPECT_EQ(row.text,
            R"([{"t":"Version from Test Laptop at 5000","m":["bold"]},{"t":"\nmy "},{"t":"edit","m":["italic"]}])");
  // The props keep what the callout hides: the block's former type and the time of the edit.
  EXPECT_EQ(Json::parse(row.props),
            Json::parse(R"({"color":"yellow","conflict":{"at":5000,"type":"paragraph"},"icon":"emoji:⚠️"})"));
  // Strictly between "a0" and "a1", so the copy stands after the block and before its neighbour.
  EXPECT_GT(row.sortKey, "a0");
  EXPECT_LT(row.sortKey, "a1");
  // The server knows no version of the copy yet, hence a local edit without a base. Its creation
  // time is now, unlike the label's time.
  EXPECT_EQ(row.localEdit, 1);
  EXPECT_EQ(row.baseHlc, std::nullopt);
  EXPECT_EQ(row.createdAt, testing::kNowMs);
  EXPECT_EQ(row.hlc.substr(row.hlc.size() - 32), testing::kLocalDevice);
  // The copy has to be sent; the block itself already equals what the server has, and queuing it
  // would send that version back.
  EXPECT_TRUE(inOutbox("block", row.uid));
  EXPECT_FALSE(inOutbox("block", blockUid));
  EXPECT_EQ(count("SELECT count(*) AS n FROM search_rows WHERE ref = 'b:" + row.uid + "'"), 1);
  expectIntact("after the copy");
}

TEST_F(RemoteBlocksTest, NoCopyWhenNothingOfTheLocalTextWouldBeLost) {
  struct Case {
    const char* name;
    std::optional<std::string> localRuns;  // none: no local edit
    std::function<SyncChange(RemoteBlocksTest&)> remote;
  };
  // Every record has stamp 30 and is applied, so the cases differ only in why no copy is needed.
  const std::vector<Case> cases = {
      {"the remote edit started from the local version", R"([{"t":"mine"}])",
       [](RemoteBlocksTest& t) {
         // The base is B itself, so the remote author had the local text at hand and changed it
         // knowingly.
         return Records::block(t.blockUid, stampAt(30, 0, kDeviceB), t.pageUid, "theirs", "a0", t.localB);
       }},
      {"the texts are equal and only props differ", R"([{"t":"same"}])",
       [](RemoteBlocksTest& t) {
         // The base is still A, so only the equal text prevents a copy; a difference in props
         // alone is not worth one.
         Json payload = Records::blockPayload(t.pageUid, "same", "a0", t.versionA);
         payload["props"] = Json{{"color", "red"}};
         return Records::live("block", t.blockUid, stampAt(30, 0, kDeviceB), payload);
       }},
      {"the local text is only spaces", R"([{"t":"   "}])",
       [](RemoteBlocksTest& t) {
         return Records::block(t.blockUid, stampAt(30, 0, kDeviceB), t.pageUid, "theirs", "a0", t.versionA);
       }},
      {"the local text is only a mention", R"([{"p":"00000000000000000000000000000001"}])",
       [](RemoteBlocksTest& t) {
         return Records::block(t.blockUid, stampAt(30, 0, kDeviceB), t.pageUid, "theirs", "a0", t.versionA);
       }},
      {"the last version came from the server", std::nullopt,
       [](RemoteBlocksTest& t) {
         // Without a local edit the row holds a version the server already has, so a missing base
         // does not matter.
         return Records::block(t.blockUid, stampAt(30, 0, kDeviceB), t.pageUid, "theirs", "a0");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh database for each case, since the previous one has already overwritten the block.
    TearDown();
    SetUp();
    if (c.localRuns) editLocally(*c.localRuns);
    EXPECT_EQ(applyOne(c.remote(*this)), ApplyOutcome::applied);
    EXPECT_EQ(blocksOnPage(), 2);
  }
}

// The base is A and the texts differ, so an attached applier would make a copy. This one works
// over a SyncApplier that was never attached: the remote version is still written, but nothing is
// created beside it.
TEST_F(RemoteBlocksTest, NoCopyBeforeTheEngineHasAttached) {
  SyncApplier detached(clock, &ApplyTest::conflictLabel);
  RemoteApplier plainApplier(detached, hlc, store, clock);
  editLocally(R"([{"t":"mine"}])");
  const SyncChange remote = Records::block(blockUid, stampAt(30, 0, kDeviceB), pageUid, "theirs", "a0", versionA);
  run([&](SqlSession& s) { plainApplier.applyPage(s, {remote}, outbox); });
  EXPECT_EQ(blocksOnPage(), 2);
  EXPECT_EQ(plain(blockUid), "theirs");
}

// This record would call for a copy if it could be read. Its payload must be checked before the
// copy is made, or the page would end with a copy of a text that is still in its block.
TEST_F(RemoteBlocksTest, AMalformedRemoteBlockLeavesNeitherCopyNorChange) {
  editLocally(R"([{"t":"mine"}])");
  Json payload = Records::blockPayload(pageUid, "theirs", "a0", versionA);
  payload.erase("updatedAt");
  EXPECT_EQ(applyOne(Records::live("block", blockUid, stampAt(30, 0, kDeviceB), payload)),
            ApplyOutcome::skippedUnreadable);
  EXPECT_EQ(blocksOnPage(), 2);
  EXPECT_EQ(text("SELECT text AS v FROM blocks WHERE uid = ?", {blockUid}), R"([{"t":"mine"}])");
  EXPECT_EQ(syncCodes(), (std::vector<std::string>{"warning payload_unreadable block.updatedAt"}));
}

TEST_F(RemoteBlocksTest, DepthMovesAndEditTimesOfRemoteBlocks) {
  const std::string other = uidOf(9);
  ASSERT_EQ(applyOne(Records::page(other, stampAt(1, 1, kDeviceA), "Other")), ApplyOutcome::applied);
  run([&](SqlSession& s) { s.execute("UPDATE pages SET edited_at = 9000 WHERE uid = ?", {other}); });
  // The record's edit time 3000 is earlier than the 9000 set on the target page, so the page has
  // to keep its own.
  Json payload = Records::blockPayload(other, "moved [[x]]", "a0", std::nullopt, 3000);
  payload["depth"] = 12;
  PageApplyResult moved = apply({Records::live("block", blockUid, stampAt(40, 0, kDeviceB), payload)});
  // A depth of 12 is cut to 8, and the record is applied instead of refused.
  EXPECT_EQ(text("SELECT CAST(depth AS TEXT) AS v FROM blocks WHERE uid = ?", {blockUid}), "8");
  // A move concerns two pages: the new one gains the block and the old one loses it, and each must
  // be told to show that.
  EXPECT_EQ(moved.effects.changedBlocks[other], std::set<std::string>{blockUid});
  EXPECT_EQ(moved.effects.removedBlocks[pageUid], std::set<std::string>{blockUid});
  // The page's edit time only moves forward.
  EXPECT_EQ(text("SELECT CAST(edited_at AS TEXT) AS v FROM pages WHERE uid = ?", {other}), "9000");
  // The search row names the page as well and has to move along, or a hit would lead to the old
  // page.
  EXPECT_EQ(text("SELECT page_uid AS v FROM search_rows WHERE ref = ?", {"b:" + blockUid}), other);
  expectIntact("moved");
}

}  // namespace
}  // namespace vellumo

namespace vellumo {
namespace {

TEST(ConflictLabelTest, TheDeviceAndTheLocalEditTimeInTheCataloguesLanguage) {
  // Noon UTC falls on the same date in every time zone but the few beyond
  // twelve hours ahead, which no test machine uses.
  const std::int64_t noon = testing::kNowMs;
  struct Case {
    Locale locale;
    const char* pattern;
  };
  // Hours and minutes are left open because the label uses the machine's time zone; the order of
  // day and month and the padding are what the locale decides. The second pattern leaves the
  // wording around the name and the date open too.
  const std::vector<Case> cases = {
      {{"en", ""}, R"(Version from Kitchen laptop at 1/15/2026 [0-9][0-9]:[0-9][0-9])"},
      {{"pt", "BR"}, R"(.*Kitchen laptop.*15/01/2026 [0-9][0-9]:[0-9][0-9].*)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.toString());
    // The catalogue and device name are bound once; the function that comes back needs just the
    // time of the edit.
    const auto label = ConflictLabel::function(VellumoCoreLocalizations::load(c.locale), "Kitchen laptop");
    EXPECT_THAT(label(noon), ::testing::MatchesRegex(c.pattern));
  }
}

}  // namespace
}  // namespace vellumo
