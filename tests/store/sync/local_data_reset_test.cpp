// Clearing an account's data from this computer over a real database file
// and real folders, and finishing a clear that stopped half-way.
#include <gtest/gtest.h>

#include <fstream>

#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/recording_log_sink.h"
#include "support/temp_folder.h"
#include "store/sync/local_data_reset.h"
#include "store/sync/sync_store.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Each table named here must be empty after a clear. The meta table is absent because some of its
// rows stay, and the outbox is counted on its own.
constexpr const char* kTables[] = {"pages", "blocks", "properties", "property_options", "property_values",
                                   "relation_links", "views", "attachments", "sync_tombstones", "links",
                                   "search_rows", "page_visits", "orbisk_executed_requests", "search_words",
                                   "search_grams", "search_shorts", "search_titles"};

// Fails its preferences step while `failing` is set: a clear that stopped
// after the tables and the files.
class StoppingReset final : public LocalDataReset {
 public:
  using LocalDataReset::LocalDataReset;
  // As this is a coroutine, the exception is kept in the task and comes out where the task is
  // awaited, just as a failure in the real step would.
  QCoro::Task<void> clearLocalPrefs() override {
    if (failing) throw std::runtime_error("stopped");
    auto removing = LocalDataReset::clearLocalPrefs();
    co_await std::move(removing);
  }
  // Switched by the test between two runs on the same object, so the second run finds what the
  // first left behind.
  bool failing = false;
};

// The constructor plants data that a clear must remove and, beside it, data that must stay, so a
// clear that goes too far fails as surely as one that stops short.
class LocalDataResetTest : public ::testing::Test {
 protected:
  // Runs fn in one transaction and waits for it, handing on its result. Because of the wait,
  // lambdas may capture locals by reference.
  template <typename F>
  auto run(F fn) -> std::invoke_result_t<F, SqlSession&> {
    return awaitTask(db->transaction(std::move(fn)));
  }

  LocalDataResetTest() {
    std::filesystem::create_directories(attachments / "nested");
    std::filesystem::create_directories(thumbs);
    std::ofstream((attachments / "a.png").string()) << "a";
    std::ofstream((attachments / "nested" / "b").string()) << "b";
    std::ofstream((thumbs / "t.jpg").string()) << "t";
    std::ofstream(outside.string()) << "kept";
    // The link lies inside a folder to be emptied and points outside it. Clearing has to remove
    // the link and leave its target alone.
    std::filesystem::create_symlink(outside, attachments / "link");
    for (const char* key : LocalDataReset::kPreferenceKeys) preferences.values[key] = "x";
    // Not one of kPreferenceKeys, so it has to outlive the clear.
    preferences.values["theme_mode"] = "dark";
    run([this](SqlSession& s) {
      s.execute("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                "VALUES ('p1', 'page', 'A page', 'a0', 1, 1, 1, 'h')");
      s.execute("INSERT INTO page_visits (page_uid, opened_at) VALUES ('p1', 5)");
      // One row of each kind: keys that begin with pos: go, other notes stay.
      s.execute("INSERT INTO meta (\"key\", value) VALUES ('pos:p1', '3'), ('schema_note', 'kept')");
      store.setMeta(s, "owner_user_id", "user-a");
      store.setMeta(s, "hlc_last", "7");
      store.enqueue(s, "page", "p1", 1);
    });
  }
  // The body runs before the members are destroyed, so the database is closed while its folder
  // still exists.
  ~LocalDataResetTest() override { awaitTask(db->closeQuietly()); }

  // The argument is everything after FROM, so a caller can add a WHERE clause to the table name.
  int rows(const std::string& table) {
    return run([table](SqlSession& s) { return int(s.select("SELECT 1 FROM " + table).size()); });
  }
  std::optional<std::string> meta(const std::string& key) {
    return run([this, key](SqlSession& s) { return store.getMeta(s, key); });
  }
  // Not recursive, but a subfolder left behind is still listed by its own name.
  std::vector<std::string> entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
  }

  // Members are built in this order: the folder before the paths and the database in it, and the
  // database, store and preferences before the two objects constructed from them.
  testing::LogCapture logs;
  testing::TempFolder temp;
  std::filesystem::path attachments = temp / "support" / "attachments";
  std::filesystem::path thumbs = temp / "support" / "thumbs";
  std::filesystem::path outside = temp / "outside.txt";
  std::unique_ptr<AppDatabase> db = AppDatabase::openInBackground(temp / "db.sqlite");
  SyncStore store;
  testing::FakePreferenceStore preferences;
  StoppingReset reset{*db, preferences, attachments, thumbs};
  LocalDataClear clearing{*db, store, reset};
};

TEST_F(LocalDataResetTest, AClearEmptiesTheTablesFilesAndThisComputersPreferences) {
  awaitTask(clearing.clear());
  for (const char* table : kTables) EXPECT_EQ(rows(table), 0) << table;
  EXPECT_EQ(run([](SqlSession& s) { return s.select("SELECT \"key\" FROM meta WHERE \"key\" LIKE 'pos:%'").size(); }),
            0u);
  EXPECT_EQ(rows("meta WHERE \"key\" = 'schema_note'"), 1);
  EXPECT_TRUE(entries(attachments).empty());
  EXPECT_TRUE(entries(thumbs).empty());
  EXPECT_TRUE(std::filesystem::exists(outside));
  // Comparing the whole map shows both that every listed key is gone and that nothing else was
  // touched.
  EXPECT_EQ(preferences.values, (std::map<std::string, std::string>{{"theme_mode", "dark"}}));
  EXPECT_EQ(meta("owner_user_id"), std::nullopt);
  EXPECT_EQ(meta(LocalDataClear::kPendingKey), std::nullopt);
  // The saved clock value survives, unlike the owner's id.
  EXPECT_EQ(meta("hlc_last"), "7");
  EXPECT_EQ(rows("sync_outbox"), 0);
  const auto logged = logs.entries();
  EXPECT_NE(std::find(logged.begin(), logged.end(), "sync/local_data_cleared {}"), logged.end());
}

TEST_F(LocalDataResetTest, AClearThatStoppedIsFinishedAtTheNextChance) {
  reset.failing = true;
  EXPECT_THROW(awaitTask(clearing.clear()), std::runtime_error);
  // The mark is still there after the failure; it is what lets a later call know that work
  // remains.
  EXPECT_EQ(meta(LocalDataClear::kPendingKey), "1");
  EXPECT_EQ(rows("pages"), 0);
  // The seven listed keys and theme_mode: the preferences step failed before it removed any.
  EXPECT_EQ(preferences.values.size(), 8u);
  const auto logged = logs.entries();
  EXPECT_NE(std::find(logged.begin(), logged.end(), "sync/clear_failed {type: std::runtime_error}"), logged.end());

  reset.failing = false;
  // True means that a pending clear was found and finished. The second call below finds no mark
  // and returns false.
  EXPECT_TRUE(awaitTask(clearing.resumeIfPending()));
  EXPECT_EQ(preferences.values.size(), 1u);
  EXPECT_EQ(meta(LocalDataClear::kPendingKey), std::nullopt);
  EXPECT_FALSE(awaitTask(clearing.resumeIfPending()));
}

}  // namespace
}  // namespace vellumo
