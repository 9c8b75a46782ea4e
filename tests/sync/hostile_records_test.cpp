// Records no honest device sends: each is skipped and logged as
// unreadable, nothing is deleted, the clock does not move, and the rest of
// the batch still applies.
#include <gtest/gtest.h>

#include "settings/synced_settings.h"
#include "sync/apply_fixture.h"

namespace vellumo {
namespace {

using testing::kDeviceA;
using testing::kDeviceB;
using testing::Records;
using testing::stampAt;
using testing::uidOf;
using Json = nlohmann::ordered_json;

class HostileRecordsTest : public testing::ApplyTest {};

// Each case applies one bad record on top of good data and then checks everything it might have
// disturbed: the stored rows, the tombstones, the parked rows, the attachments, the log and the
// clock.
TEST_F(HostileRecordsTest, EachIsSkippedAsUnreadableAndTheRestOfTheBatchApplies) {
  const std::string page = uidOf(1);
  const std::string block = uidOf(2);
  // Newer than the stamp of 100 that the stored rows get below. A bad record let through would win
  // over them and show up in the title or text checks.
  const std::string stamp = stampAt(500, 0, kDeviceB);
  // Replaces the whole payload of an otherwise valid record, with no value at all in the case of
  // the null payload.
  const auto withPayload = [](SyncChange change, std::optional<Json> payload) {
    change.payload = std::move(payload);
    return change;
  };
  // Starts from a payload that is valid and lets the case spoil one part of it, so the warning can
  // only be about that part.
  const auto blockWith = [&](const std::function<void(Json&)>& edit) {
    Json payload = Records::blockPayload(page, "hostile");
    edit(payload);
    return Records::live("block", block, stamp, payload);
  };
  const auto pageWith = [&](const std::function<void(Json&)>& edit) {
    Json payload = Records::pagePayload("hostile");
    edit(payload);
    return Records::live("page", page, stamp, payload);
  };
  struct Case {
    const char* name;
    SyncChange record;
    // The warning names the entity and the field at fault. When the payload as a whole is refused,
    // as for the list or the text of 10 << 20 = 10,485,760 characters, it names the payload
    // instead.
    std::string warning;  // the sync warning it leaves
  };
  const std::vector<Case> cases = {
      {"a payload that is a list", withPayload(Records::block(block, stamp, page, ""), Json::array({1, 2})),
       "warning payload_unreadable block.payload"},
      {"a payload that is a text", withPayload(Records::block(block, stamp, page, ""), Json("text")),
       "warning payload_unreadable block.payload"},
      {"a null payload that is not a deletion", withPayload(Records::block(block, stamp, page, ""), std::nullopt),
       "warning payload_unreadable block.payload"},
      {"a missing required field", blockWith([](Json& p) { p.erase("pageUid"); }),
       "warning payload_unreadable block.pageUid"},
      {"a mistyped required field", blockWith([](Json& p) { p["sortKey"] = 7; }),
       "warning payload_unreadable block.sortKey"},
      {"a text that is not a list", blockWith([](Json& p) { p["text"] = "plain"; }),
       "warning payload_unreadable block.text"},
      {"props that are a list", blockWith([](Json& p) { p["props"] = Json::array(); }),
       "warning payload_unreadable block.props"},
      {"a 10 MB text", blockWith([](Json& p) { p["text"] = Json::array({Json{{"t", std::string(10 << 20, 'x')}}}); }),
       "warning payload_unreadable block.payload"},
      {"a stamp ten years ahead", Records::block(block, stampAt(testing::kNowMs + 315569520000LL, 0, kDeviceB), page,
                                                 "from the future"),
       "warning payload_unreadable block.hlc"},
      {"a stamp that is no stamp", Records::block(block, "9999-zz", page, "x"), "warning payload_unreadable block.hlc"},
      {"a uid of the wrong shape", Records::block("../../etc/passwd", stamp, page, "x"),
       "warning payload_unreadable block.uid"},
      {"a uid in capitals", Records::block(std::string(32, 'A'), stamp, page, "x"), "warning payload_unreadable block.uid"},
      {"an attachment outside its folder",
       Records::live("attachment", uidOf(9), stamp,
                     Json{{"pageUid", page}, {"blockUid", nullptr}, {"sha256", "../../../home/user/.ssh/id_rsa"},
                          {"ext", "png"}, {"originalName", "x"}, {"mime", "image/png"}, {"size", 1},
                          {"createdAt", 1}}),
       "warning payload_unreadable attachment.sha256"},
      {"an attachment extension with a path", 
       Records::live("attachment", uidOf(9), stamp,
                     Json{{"pageUid", page}, {"blockUid", nullptr}, {"sha256", std::string(64, 'b')},
                          {"ext", "png/../../x"}, {"originalName", "x"}, {"mime", "image/png"}, {"size", 1},
                          {"createdAt", 1}}),
       "warning payload_unreadable attachment.ext"},
      {"a cover naming a path", pageWith([](Json& p) { p["cover"] = "att:../../secret"; }),
       "warning payload_unreadable page.cover"},
      {"a block naming a path as its file", blockWith([](Json& p) { p["props"] = Json{{"att", "/etc/shadow"}}; }),
       "warning payload_unreadable block.props.att"},
      {"a setting naming another key than its uid",
       Records::live("settings", settingId("theme_mode"), stamp, Json{{"key", "app_language"}, {"value", "x"}}),
       "warning payload_unreadable settings.key"},
  };
  // Every case needs an untouched database, so the fixture is torn down and set up again by hand.
  // The first TearDown matches the SetUp that ran before the body, and the one that follows the
  // test matches the last SetUp here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // These rows are the data at risk: a page and a block with the same uids that the bad records
    // aim at.
    const std::string before = stampAt(100, 0, kDeviceA);
    ASSERT_EQ(apply({Records::page(page, before, "kept"), Records::block(block, before, page, "kept text")}).outcomes,
              std::vector<ApplyOutcome>(2, ApplyOutcome::applied));
    // Taken only for the message shown if the clock check fails.
    const std::string clockBefore = hlc.nextStamp();
    // Cleared so that the codes read below come from the bad batch alone.
    log->clear();
    const std::string other = uidOf(3);
    // The good record comes second on purpose: it is applied only if the batch goes on after the
    // bad one.
    const PageApplyResult result = apply({c.record, Records::page(other, stampAt(600, 0, kDeviceB), "after")});
    EXPECT_EQ(result.outcomes, (std::vector{ApplyOutcome::skippedUnreadable, ApplyOutcome::applied}));
    EXPECT_EQ(result.effects.unreadable, 1);
    // The whole list is compared, so a second warning for the same record would fail as well.
    EXPECT_EQ(syncCodes(), std::vector<std::string>{c.warning});
    EXPECT_EQ(title(page), "kept");
    EXPECT_EQ(plain(block), "kept text");
    EXPECT_EQ(title(other), "after");
    EXPECT_EQ(count("SELECT count(*) AS n FROM sync_tombstones"), 0);
    EXPECT_EQ(count("SELECT count(*) AS n FROM sync_parked"), 0);
    EXPECT_EQ(count("SELECT count(*) AS n FROM attachments"), 0);
    // The first 13 characters are the milliseconds, always of the same width, so comparing them as
    // text compares the times. The limit is one day past the test's present; had the clock taken
    // over the stamp ten years ahead, its next stamp would lie far beyond it.
    EXPECT_LT(hlc.nextStamp().substr(0, 13), stampAt(testing::kNowMs + 24LL * 3600 * 1000, 0, kDeviceA).substr(0, 13))
        << clockBefore;
    expectIntact(c.name);
  }
}

// A parked record waits for the page it belongs to. When that page arrives, one damaged row among
// those waiting must not keep the others from being applied.
TEST_F(HostileRecordsTest, AnUnreadableParkedRowDoesNotHoldBackTheOthers) {
  const std::string page = uidOf(1);
  // The block comes before its page, so it is parked and not refused.
  ASSERT_EQ(applyOne(Records::block(uidOf(2), stampAt(100, 0, kDeviceA), page, "waits")), ApplyOutcome::parked);
  // Written straight into the table because apply() refuses a payload that is a list and would not
  // park it. It has the same stamp as the good row, so the payload is what sets it apart.
  run([](SqlSession& s) {
    s.execute("INSERT INTO sync_parked (entity, uid, hlc, payload, parked_at) VALUES ('block', ?, ?, '[1]', 0)",
              {uidOf(3), stampAt(100, 0, kDeviceA)});
  });
  const PageApplyResult result = apply({Records::page(page, stampAt(100, 1, kDeviceA), "host")});
  // Only the good block counts as applied, and its text shows that it reached the page.
  EXPECT_EQ(result.parkedApplied, 1);
  EXPECT_EQ(plain(uidOf(2)), "waits");
  EXPECT_EQ(count("SELECT count(*) AS n FROM sync_parked"), 1);  // the damaged row stays for the purge
}

}  // namespace
}  // namespace vellumo
