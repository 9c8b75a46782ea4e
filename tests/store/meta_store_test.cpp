/*
 * Checks a store of text values by key on a real database file, from single keys to the list of
 * reading positions. Each test opens a database in its own temporary folder and closes it before
 * the folder goes.
 */
#include <gtest/gtest.h>

#include "store/engine/app_database.h"
#include "store/engine/meta_store.h"
#include "support/await_task.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using testing::awaitTask;

TEST(MetaStoreTest, ReadsWritesAndDeletesSingleKeys) {
  testing::TempFolder temp;
  auto db = AppDatabase::openInBackground(temp / "db.sqlite");
  MetaStore meta(*db);
  EXPECT_EQ(awaitTask(meta.read("open_probe")), std::nullopt);
  awaitTask(meta.write("k", "1"));
  awaitTask(meta.write("k", "2"));
  EXPECT_EQ(awaitTask(meta.read("k")), std::optional<std::string>("2"));
  // Both writes of k left one row, and reading a missing key added none.
  EXPECT_EQ(awaitTask(db->run([](SqlSession& s) { return s.select("SELECT count(*) AS n FROM meta").at(0).integer("n"); })), 1);
  awaitTask(meta.remove("k"));
  // Removing a key that is already gone must succeed.
  awaitTask(meta.remove("k"));
  EXPECT_EQ(awaitTask(meta.read("k")), std::nullopt);
  awaitTask(db->closeQuietly());
}

TEST(MetaStoreTest, ReadingPositionsAreListedAndOrderedNewestFirst) {
  testing::TempFolder temp;
  auto db = AppDatabase::openInBackground(temp / "db.sqlite");
  MetaStore meta(*db);
  EXPECT_TRUE(awaitTask(meta.withPrefix()).empty());
  awaitTask(meta.write("pos:a", R"({"b":"x","t":10})"));
  awaitTask(meta.write("pos:b", "not json"));
  awaitTask(meta.write("pos:c", R"({"b":"y","t":30})"));
  awaitTask(meta.write("pos:d", R"([1])"));
  awaitTask(meta.write("position", "other"));
  awaitTask(meta.write("last_quick_check", "1"));
  const auto positions = awaitTask(meta.withPrefix());
  // The prefix ends in a colon, so position stays out, while values that cannot be read still
  // count.
  EXPECT_EQ(positions.size(), 4u);
  EXPECT_EQ(positions.count("position"), 0u);
  const auto order = MetaStore::newestFirst(positions);
  // Time 30 comes before 10; the two without a readable time follow in key order.
  EXPECT_EQ(order, (std::vector<std::string>{"pos:c", "pos:a", "pos:b", "pos:d"}));
  awaitTask(db->closeQuietly());
}

}  // namespace
}  // namespace vellumo
