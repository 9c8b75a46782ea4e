/*
 * Checks that the number of unsent changes is the sum of the outbox rows, written through the sync
 * store, and the attachment rows without a blob id, inserted directly into their table.
 */
#include <gtest/gtest.h>

#include "store/sync/unsent_changes.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "store/engine/sql_value.h"
#include "support/await_task.h"
#include "support/temp_folder.h"
#include "store/sync/sync_store.h"

namespace vellumo {
namespace {

using testing::awaitTask;

class UnsentChangesTest : public ::testing::Test {
 protected:
  // The body runs before the members are destroyed, so the database closes while its folder still
  // exists.
  ~UnsentChangesTest() override { awaitTask(db->closeQuietly()); }

  void attachment(const std::string& uid, std::optional<std::string> blobId) {
    awaitTask(db->run([uid, blobId](SqlSession& s) {
      // A direct insert puts nothing in the outbox, so an attachment can add to the count only
      // through its own row.
      s.execute("INSERT INTO attachments (uid, page_uid, sha256, ext, original_name, mime, size, created_at, hlc, blob_id) "
                "VALUES (?, 'page', 'aa', 'png', 'a.png', 'image/png', 3, 1, 'h', ?)",
                {uid, sqlValue(blobId)});
    }));
  }
  void changed(const std::string& uid) {
    awaitTask(db->run([s = &store, uid](SqlSession& sql) { s->enqueue(sql, "page", uid, 1); }));
  }
  int count() { return awaitTask(UnsentChanges::count(*db, store)); }

  testing::TempFolder folder;
  std::unique_ptr<AppDatabase> db = AppDatabase::openInBackground(folder / "db.sqlite");
  SyncStore store;
};

TEST_F(UnsentChangesTest, CountsTheOutboxAndTheAttachmentsWhoseFileWasNeverUploaded) {
  EXPECT_EQ(count(), 0);
  changed("p1");
  changed("p2");
  changed("p2");  // one row per record, however often it changed
  EXPECT_EQ(count(), 2);
  attachment("a1", std::nullopt);
  attachment("a2", "blob-2");
  attachment("a3", std::nullopt);
  // Two outbox rows plus a1 and a3; a2 has a blob id and does not count.
  EXPECT_EQ(count(), 4);
}

}  // namespace
}  // namespace vellumo
