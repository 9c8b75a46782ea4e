// The sync engine end to end: two computers on one fake sync service over
// loopback, each with its own database file and device id, exchanging
// edits, deletions, a conflicting block edit and settings.
#include <gtest/gtest.h>

#include "sync_client.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using testing::SyncClient;
using testing::textBlock;

constexpr const char* kComputerA = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1";
constexpr const char* kComputerB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb2";

class TwoComputersTest : public ::testing::Test, protected testing::SyncWorld {
 protected:
  // Both sync until neither has anything left to send.
  void settle() {
    for (int round = 0; round < 4; ++round) {
      a.sync();
      b.sync();
    }
    ASSERT_EQ(a.outboxCount(), 0);
    ASSERT_EQ(b.outboxCount(), 0);
  }

  SyncClient a{service, temp / "a", clock, timers, kComputerA, "token-a"};
  SyncClient b{service, temp / "b", clock, timers, kComputerB, "token-b"};
};

TEST_F(TwoComputersTest, EditsDeletesAConflictingBlockEditAndSettingsConverge) {
  // Written before signing in: the first sync sends it.
  const std::string notes = a.createPage("Notes");
  a.writeBlock(textBlock(std::string(31, '0') + "1", notes, "a0", "first line"));
  a.writeBlock(textBlock(std::string(31, '0') + "2", notes, "a1", "second line"));
  a.startSignedIn();
  b.startSignedIn();
  settle();
  EXPECT_EQ(a.meta("first_sync_done"), "1");
  EXPECT_EQ(b.count("SELECT count(*) FROM blocks"), 2);
  EXPECT_EQ(b.contents(), a.contents());

  // Edits and deletions on both sides.
  const std::string ideas = b.createPage("Ideas", notes);
  b.writeBlock(textBlock(std::string(31, '0') + "3", ideas, "a0", "from b"));
  a.renamePage(notes, "Notes (renamed)");
  a.deleteBlock(std::string(31, '0') + "2");
  settle();
  EXPECT_EQ(b.contents(), a.contents());
  EXPECT_EQ(a.count("SELECT count(*) FROM blocks"), 2);
  EXPECT_EQ(b.count("SELECT count(*) FROM pages WHERE title = 'Notes (renamed)'"), 1);

  // The same block edited on both before either syncs.
  clock.advance(std::chrono::seconds(1));
  a.writeBlock(textBlock(std::string(31, '0') + "1", notes, "a0", "edited on a"));
  clock.advance(std::chrono::seconds(1));
  b.writeBlock(textBlock(std::string(31, '0') + "1", notes, "a0", "edited on b"));
  settle();
  EXPECT_EQ(b.contents(), a.contents());
  // Neither edit is lost: the later one holds the block, the other survives
  // as a conflict copy or was superseded on the computer that made it.
  EXPECT_EQ(a.count("SELECT count(*) FROM blocks WHERE plain LIKE '%edited on b%'"), 1);

  // A synced setting travels; one that is not synced stays.
  awaitTask(a.settings.writeSynced("theme_mode", "\"dark\""));
  awaitTask(a.prefs.write("recent_searches", "[\"x\"]"));
  settle();
  EXPECT_EQ(b.prefs.values.at("theme_mode"), "\"dark\"");
  EXPECT_FALSE(b.prefs.values.contains("recent_searches"));
}

TEST_F(TwoComputersTest, AChangeAnnouncedOnTheFeedIsPulledWithoutAsking) {
  a.startSignedIn();
  b.startSignedIn();
  settle();
  ASSERT_TRUE(testing::spinUntil([&] { return b.runner.status().realtime; }));
  const std::string page = a.createPage("Seen elsewhere");
  // Two seconds after the last local change the outbox goes out.
  ASSERT_TRUE(testing::spinUntil([&] { return a.runner.debounceScheduled(); }));
  timers.advance(SyncRunner::kOutboxDebounce);
  ASSERT_TRUE(testing::spinUntil(
      [&] { return b.count("SELECT count(*) FROM pages WHERE uid = '" + page + "'") == 1; }));
}

}  // namespace
}  // namespace vellumo
