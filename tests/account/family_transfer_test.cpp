/*
 * Checks how FamilyTransfer reads records from the service page by page, either the changes after
 * a cursor or a whole snapshot, and hands each page to an apply callback. The fixture signs in
 * first because the requests go through the session, and its callbacks note the page sizes and the
 * schema versions reported as too new. Each test scripts the pages, runs one transfer or more and
 * compares the result with the requests made. A TransferResult lists the cursor, the records
 * handed over and the sum of what the callback returned.
 */
#include <gtest/gtest.h>

#include "account/family_transfer.h"
#include "account_fixture.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using Answer = testing::FakeAccountService::Answer;

// The device is written into both hlc and device_id, so a change made with "own-device" looks like
// this device's own by either field.
nlohmann::json change(const std::string& uid, const std::string& device, int seq) {
  return {{"entity", "settings"}, {"uid", uid},   {"hlc", "1768478400000-0000-" + device},
          {"deleted", false},     {"schema_version", 1}, {"payload", {{"key", "k"}, {"value", "v"}}},
          {"seq", seq},           {"device_id", device}};
}

nlohmann::json pullPage(std::vector<nlohmann::json> changes, int next, bool more, int schema = 1) {
  return {{"changes", changes}, {"next_cursor", next}, {"has_more", more}, {"max_schema_version", schema}};
}

// nextAfter is a JSON value so that the last page can carry null. The uids start again at s0 on
// each page, which does no harm because the tests count records and do not look at them.
nlohmann::json snapshotPage(int records, nlohmann::json nextAfter, bool more, int cursor, int schema = 1) {
  nlohmann::json state = nlohmann::json::array();
  for (int i = 0; i < records; ++i) {
    state.push_back({{"entity", "settings"}, {"uid", "s" + std::to_string(i)}, {"hlc", "h"}, {"deleted", false},
                     {"schema_version", 1}, {"payload", nullptr}});
  }
  return {{"state", state}, {"next_after", nextAfter}, {"has_more", more}, {"cursor", cursor},
          {"max_schema_version", schema}};
}

class FamilyTransferTest : public testing::AccountFixture {
 protected:
  void SetUp() override { ASSERT_EQ(signIn("user-a").status, SignInStatus::ok); }
  void TearDown() override { awaitTask(session.settled()); }

  // The callbacks use pages and needsUpdate, which are declared below and constructed after this
  // member, so no transfer may run before the fixture is complete.
  FamilyTransfer transfer{{"own-device", FamilyTransfer::pullOver(session, client),
                           FamilyTransfer::snapshotOver(session, client),
                           [this](std::vector<nlohmann::json> records) -> QCoro::Task<int> {
                             // Notes the size of the page as it is handed over, after this
                             // device's own changes have been taken out.
                             pages.push_back(records.size());
                             // Every other record changes a setting here.
                             co_return int(records.size() + 1) / 2;
                           },
                           [this](int schema) -> QCoro::Task<void> {
                             needsUpdate.push_back(schema);
                             // Makes the lambda a coroutine; without it the body would have to
                             // return a task itself.
                             co_return;
                           }}};
  std::vector<std::size_t> pages;
  std::vector<int> needsUpdate;
};

TEST_F(FamilyTransferTest, PullSkipsThisDevicesOwnChangesAndFollowsTheCursor) {
  service.script("GET", "/v1/sync/orbisk/pull",
                 Answer::json(200, pullPage({change("a", "own-device", 11), change("b", "other", 12)}, 12, true)));
  service.script("GET", "/v1/sync/orbisk/pull", Answer::json(200, pullPage({change("c", "own-device", 13)}, 13, false)));
  // One of the three changes is from another device, so one record is applied and the callback
  // returns (1 + 1) / 2 = 1. The cursor still moves to 13, past the skipped changes.
  EXPECT_EQ(awaitTask(transfer.pull(10)), (TransferResult{13, 1, 1}));
  // The second page holds only an own change, and it is handed over empty.
  EXPECT_EQ(pages, (std::vector<std::size_t>{1, 0}));
  const auto asked = service.requestsTo("GET", "/v1/sync/orbisk/pull");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].query.queryItemValue("since"), "10");
  EXPECT_EQ(asked[1].query.queryItemValue("since"), "12");
  EXPECT_EQ(asked[0].query.queryItemValue("limit"), "500");
  EXPECT_EQ(asked[0].header("authorization"), "Bearer " + QByteArray::fromStdString(service.lastAccessToken));
}

TEST_F(FamilyTransferTest, APullThatDoesNotMoveOnStopsAfterOnePage) {
  // The page promises more, but its next cursor is the 5 that was asked for. Following it would
  // fetch the same page forever.
  service.script("GET", "/v1/sync/orbisk/pull", Answer::json(200, pullPage({change("b", "other", 5)}, 5, true)));
  EXPECT_EQ(awaitTask(transfer.pull(5)), (TransferResult{5, 1, 1}));
  EXPECT_EQ(service.requestsTo("GET", "/v1/sync/orbisk/pull").size(), 1u);
}

TEST_F(FamilyTransferTest, ANewerSchemaStopsBeforeAnythingIsApplied) {
  service.script("GET", "/v1/sync/orbisk/pull", Answer::json(200, pullPage({change("b", "other", 5)}, 6, true, 2)));
  // The page needs schema 2, so its change is not applied and the cursor comes back as -1. The
  // callback gets the 2 once for the pull and once for the snapshot.
  EXPECT_EQ(awaitTask(transfer.pull(0)), (TransferResult{-1, 0, 0}));
  service.script("GET", "/v1/sync/orbisk/snapshot", Answer::json(200, snapshotPage(3, "x", true, 40, 2)));
  EXPECT_EQ(awaitTask(transfer.snapshot()), (TransferResult{-1, 0, 0}));
  EXPECT_TRUE(pages.empty());
  EXPECT_EQ(needsUpdate, (std::vector<int>{2, 2}));
}

TEST_F(FamilyTransferTest, ASnapshotKeepsTheCursorOfItsFirstPage) {
  service.script("GET", "/v1/sync/orbisk/snapshot", Answer::json(200, snapshotPage(2, "p1", true, 40)));
  service.script("GET", "/v1/sync/orbisk/snapshot", Answer::json(200, snapshotPage(2, "p2", true, 41)));
  service.script("GET", "/v1/sync/orbisk/snapshot", Answer::json(200, snapshotPage(1, nullptr, false, 42)));
  // The pages bring 2 + 2 + 1 = 5 records, and the callback returns 1 for each page, 3 in all. The
  // cursor is the 40 of the first page, not 42, so a later pull also covers changes made while the
  // snapshot was being read.
  EXPECT_EQ(awaitTask(transfer.snapshot()), (TransferResult{40, 5, 3}));
  const auto asked = service.requestsTo("GET", "/v1/sync/orbisk/snapshot");
  ASSERT_EQ(asked.size(), 3u);
  // The first request names no position; each later one repeats the next_after of the page before
  // it.
  EXPECT_FALSE(asked[0].query.hasQueryItem("after"));
  EXPECT_EQ(asked[1].query.queryItemValue("after"), "p1");
  EXPECT_EQ(asked[2].query.queryItemValue("after"), "p2");
  EXPECT_EQ(asked[2].query.queryItemValue("limit"), "500");
}

TEST_F(FamilyTransferTest, ASnapshotRepeatingItsPositionStops) {
  service.script("GET", "/v1/sync/orbisk/snapshot", Answer::json(200, snapshotPage(1, "same", true, 7)));
  service.script("GET", "/v1/sync/orbisk/snapshot", Answer::json(200, snapshotPage(1, "same", true, 8)));
  // The second page is still applied, but its position equals the one just asked for, so no third
  // request follows.
  EXPECT_EQ(awaitTask(transfer.snapshot()), (TransferResult{7, 2, 2}));
  EXPECT_EQ(service.requestsTo("GET", "/v1/sync/orbisk/snapshot").size(), 2u);
}

TEST_F(FamilyTransferTest, APageOfTheWrongShapeFailsAndKeepsWhatWasApplied) {
  service.script("GET", "/v1/sync/orbisk/pull", Answer::json(200, pullPage({change("b", "other", 5)}, 6, true)));
  auto broken = pullPage({change("c", "other", 7)}, 7, false);
  // One change without its seq fails the whole page, so none of it reaches the callback.
  broken["changes"][0].erase("seq");
  service.script("GET", "/v1/sync/orbisk/pull", Answer::json(200, broken));
  EXPECT_THROW(awaitTask(transfer.pull(0)), nlohmann::json::exception);
  // Pages are applied as they arrive, so the first one stays applied when the second turns out to
  // be broken.
  EXPECT_EQ(pages, (std::vector<std::size_t>{1}));
  service.script("GET", "/v1/sync/orbisk/pull", Answer::error(410, "gone", "cursor_expired"));
  try {
    awaitTask(transfer.pull(0));
    ADD_FAILURE();
  } catch (const SyncApiException& error) {
    // An error answer reaches the caller with its status, so an expired cursor can be told from
    // other failures.
    EXPECT_EQ(error.status(), 410);
  }
}

}  // namespace
}  // namespace vellumo
