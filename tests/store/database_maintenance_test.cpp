// Database maintenance: the five steps in order, each surviving the others'
// failures; the purge cutoff across a daylight-saving change; the weekly
// quick check against healthy, corrupted and slow files; the bounded vacuum.
#include <gtest/gtest.h>

#include <fstream>

#include "log/coded_error.h"
#include "platform/timer_source.h"
#include "store/write/attachment_sweep.h"
#include "store/collection_store_fixture.h"
#include "store/maintenance/database_maintenance.h"
#include "store/pages/trash_store.h"
#include "store/engine/meta_store.h"
#include "store/write/purge_cutoff.h"
#include "store/maintenance/purge_deleted_schema.h"
#include "store/maintenance/remove_attachments.h"
#include "support/scoped_time_zone.h"

#include <QDateTime>
#include <QTimeZone>

namespace vellumo {
namespace {

using testing::awaitTask;
using testing::pageUid;

// Runs the maintenance steps against a SQLite database, with only the trash purge and the
// attachment sweep replaced by fakes that append their step to one shared list. The fixture builds
// the unit of work, the schema purge and the attachment removal over the current database and
// context, and the maintenance object last, because it takes the others. A test that swaps the
// database must therefore replace the context and then rebuild this whole group. A manual clock
// sets the times that get stored, and results are read back from meta keys, log codes, the step
// list and the count of free pages.
class FakeTrashPurge final : public TrashStore {
 public:
  explicit FakeTrashPurge(std::vector<std::string>& steps) : steps_(steps) {}
  QCoro::Task<int> purgeExpired() override {
    // Recorded before the throw below, so the list also shows a step that failed. As this is a
    // coroutine, the exception stays in the task and surfaces where the task is awaited.
    steps_.push_back("purge_trash");
    if (fail) throw std::runtime_error("trash purge failed");
    co_return 0;
  }
  bool fail = false;

 private:
  std::vector<std::string>& steps_;
};

class FakeSweep final : public AttachmentSweep {
 public:
  explicit FakeSweep(std::vector<std::string>& steps) : steps_(steps) {}
  QCoro::Task<int> sweep() override {
    steps_.push_back("sweep");
    // A count other than zero, so a test can see it come back through the removal's own call.
    co_return 2;
  }

 private:
  std::vector<std::string>& steps_;
};

class DatabaseMaintenanceTest : public testing::CollectionStoreTest {
 protected:
  void SetUp() override {
    // The base must run first: makeMaintenance uses the database and the context as soon as it is
    // called.
    CollectionStoreTest::SetUp();
    makeMaintenance();
  }
  // Over the current database and store context (a test may open another).
  void makeMaintenance(std::chrono::milliseconds cap = DatabaseMaintenance::kQuickCheckCap,
                       TimerSource* source = nullptr) {
    maintenanceWork = std::make_unique<UnitOfWork>(*db);
    purgeSchema = std::make_unique<PurgeDeletedSchema>(*context, *maintenanceWork);
    removeAttachments = std::make_unique<RemoveAttachments>(*context, *maintenanceWork, sweep);
    // Without a source the cap is timed by the manual timers on the test's clock. The interruption
    // test passes Qt's timers instead, since its cap has to run out in real time.
    maintenance = std::make_unique<DatabaseMaintenance>(*context, trash, *purgeSchema, *removeAttachments,
                                                        source ? *source : timers, cap);
  }
  std::optional<std::string> meta(const std::string& key) {
    return run([key](SqlSession& s) { return MetaStore::readIn(s, key); });
  }
  void setMeta(const std::string& key, const std::string& value) {
    run([=](SqlSession& s) { MetaStore::writeIn(s, key, value); });
  }
  // A table of `rows` rows of text, enough pages for the checks to work on.
  void fillJunk(int rows, int textLength = 100) {
    run([=](SqlSession& s) {
      s.execute("CREATE TABLE junk (id INTEGER PRIMARY KEY, body TEXT)");
      // The first parameter ends the count and the second is the width to which printf pads with
      // zeros: with a width of 100, row 7 holds 99 zeros and a 7. The first SELECT has no
      // condition, so there is at least one row.
      s.execute("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) "
                "INSERT INTO junk SELECT x, printf('%0*d', ?, x) FROM c",
                {std::int64_t{rows}, std::int64_t{textLength}});
    });
  }
  std::int64_t freelist() {
    return run([](SqlSession& s) { return s.select("PRAGMA freelist_count").at(0).integer("freelist_count"); });
  }

  testing::ManualTimerSource timers{clock};
  // Declared before the two fakes because they hold references to it: members are built in this
  // order and destroyed in reverse.
  std::vector<std::string> steps;
  FakeTrashPurge trash{steps};
  FakeSweep sweep{steps};
  // Stands before the objects built on it, so it is destroyed after them.
  std::unique_ptr<UnitOfWork> maintenanceWork;
  std::unique_ptr<PurgeDeletedSchema> purgeSchema;
  std::unique_ptr<RemoveAttachments> removeAttachments;
  std::unique_ptr<DatabaseMaintenance> maintenance;
};

TEST_F(DatabaseMaintenanceTest, EveryStepRunsInOrderEvenAfterOthersFail) {
  trash.fail = true;
  // The schema purge's write fails inside its transaction.
  run([](SqlSession& s) { s.execute("ALTER TABLE property_options RENAME TO property_options_gone"); });
  awaitTask(maintenance->run());
  EXPECT_EQ(steps, (std::vector<std::string>{"purge_trash", "sweep"}));
  // Exactly two warnings: the remaining steps logged none, although two before them had failed.
  EXPECT_EQ(log->codes("maintenance"), (std::vector<std::string>{"warning purge_trash", "warning purge_schema write"}));
  EXPECT_EQ(log->codes("collections").size(), 1u);  // the failed write, under its label
  // The manual clock has not moved during the run, so the stored time equals the present one
  // exactly.
  EXPECT_EQ(meta(DatabaseMaintenance::kLastQuickCheckKey), std::to_string(clock.nowMs()));
}

TEST_F(DatabaseMaintenanceTest, AFailingOrphanDeleteIsLoggedAndTheFilesAreStillSwept) {
  // Without the table the delete of orphan rows has to fail, while the sweep's count of 2 must
  // still be returned.
  run([](SqlSession& s) { s.execute("DROP TABLE attachments"); });
  EXPECT_EQ(awaitTask(removeAttachments->call()), 2);
  EXPECT_EQ(steps, (std::vector<std::string>{"sweep"}));
  EXPECT_EQ(log->codes("attachments").size(), 1u);
}

TEST_F(DatabaseMaintenanceTest, TheCutoffIsThirtyLocalCalendarDaysAcrossTheClockChange) {
  testing::ScopedTimeZone zone("Europe/Berlin");
  const QTimeZone berlin("Europe/Berlin");
  // 15 April 12:30 summer time; 30 days back is 16 March 12:30 winter time,
  // 719 hours earlier.
  clock.setMs(QDateTime(QDate(2026, 4, 15), QTime(12, 30), berlin).toMSecsSinceEpoch());
  // In UTC the two moments are 10:30 on 15 April and 11:30 on 16 March, which is why the distance
  // is one hour short of 30 times 24 hours.
  const std::int64_t cutoff = QDateTime(QDate(2026, 3, 16), QTime(12, 30), berlin).toMSecsSinceEpoch();
  ASSERT_EQ(purgeCutoffMs(clock), cutoff);
  insertCollection(pageUid(1), "Books");
  const PropertyDef justExpired = addProperty(pageUid(1), "a", PropertyType::text);
  const PropertyDef halfHourPast719h = addProperty(pageUid(1), "b", PropertyType::text);
  const PropertyDef dayYounger = addProperty(pageUid(1), "c", PropertyType::text);
  const PropertyDef atCutoff = addProperty(pageUid(1), "d", PropertyType::text);
  run([&](SqlSession& s) {
    const std::string sql = "UPDATE properties SET deleted_at = ? WHERE uid = ?";
    // The four times surround the cutoff. One millisecond before it is purged, and so is 719.5
    // hours ago, which a fixed span of 720 hours would still have kept. A day after the cutoff
    // stays, and so does the cutoff itself, so the limit is exclusive.
    s.execute(sql, {cutoff - 1, justExpired.uid});
    s.execute(sql, {clock.nowMs() - std::int64_t{719} * 3600000 - 1800000, halfHourPast719h.uid});
    s.execute(sql, {cutoff + 86400000, dayYounger.uid});
    s.execute(sql, {cutoff, atCutoff.uid});
  });
  awaitTask(maintenance->run());
  // The query does not filter on deleted_at, so a and b must be gone as rows, while c and d are
  // still there with their deletion mark.
  EXPECT_EQ(scalar("SELECT group_concat(name) FROM (SELECT name FROM properties ORDER BY name)"), "c,d");
  EXPECT_TRUE(log->codes("maintenance").empty());
}

TEST_F(DatabaseMaintenanceTest, TheQuickCheckRunsAtMostOnceAWeek) {
  EXPECT_EQ(awaitTask(maintenance->quickCheck()), true);
  const std::string first = std::to_string(clock.nowMs());
  EXPECT_EQ(meta(DatabaseMaintenance::kLastQuickCheckKey), first);

  // A failure mark set by hand shows the difference between the two outcomes below: a skipped
  // check leaves it alone, a passed one removes it.
  setMeta(DatabaseMaintenance::kQuickCheckFailedKey, "1");
  // 167 hours, one short of a week. The empty optional means that no check ran; the two hours
  // added later make it 169, and the check is due again.
  clock.advance(std::chrono::hours(6 * 24 + 23));
  EXPECT_EQ(awaitTask(maintenance->quickCheck()), std::nullopt);
  EXPECT_EQ(meta(DatabaseMaintenance::kLastQuickCheckKey), first);
  EXPECT_EQ(meta(DatabaseMaintenance::kQuickCheckFailedKey), "1");

  clock.advance(std::chrono::hours(2));
  EXPECT_EQ(awaitTask(maintenance->quickCheck()), true);
  EXPECT_EQ(meta(DatabaseMaintenance::kQuickCheckFailedKey), std::nullopt);

  // A stored time that is no number, or that lies ahead of the clock, must not hold the check
  // back: it runs and writes a proper time over the bad one.
  for (const std::string& stored : {std::string("soon"), std::to_string(clock.nowMs() + 3600000), std::string("")}) {
    setMeta(DatabaseMaintenance::kLastQuickCheckKey, stored);
    EXPECT_EQ(awaitTask(maintenance->quickCheck()), true) << stored;
    EXPECT_EQ(meta(DatabaseMaintenance::kLastQuickCheckKey), std::to_string(clock.nowMs()));
  }
}

TEST_F(DatabaseMaintenanceTest, ACorruptedCopyIsMarkedFailed) {
  fillJunk(5000);
  // Closed before the file is copied, so that the worker is not writing to it meanwhile.
  awaitTask(db->closeQuietly());
  const std::string root = scalar("SELECT rootpage FROM sqlite_master WHERE name = 'junk'");
  const int pageSize = std::stoi(scalar("PRAGMA page_size"));
  const std::filesystem::path copy = temp / "copy.sqlite";
  std::filesystem::copy_file(file(), copy);
  {
    std::fstream bytes(copy, std::ios::in | std::ios::out | std::ios::binary);
    // SQLite numbers pages from 1, so page n starts at (n - 1) times the page size: root page 5
    // with pages of 4096 bytes starts at byte 16384. Only the junk table's root is overwritten;
    // the schema and the meta table stay readable, which the check needs to store its result.
    bytes.seekp(static_cast<std::streamoff>(std::stoi(root) - 1) * pageSize);
    const std::string garbage(static_cast<std::size_t>(pageSize), '\x5a');
    bytes.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  db = AppDatabase::openInBackground(copy);
  // The old context was built on the database just replaced, so it is made anew before the
  // maintenance objects that take it.
  context = std::make_unique<StoreContext>(*db, sink, clock);
  makeMaintenance();
  EXPECT_EQ(awaitTask(maintenance->quickCheck()), false);
  EXPECT_EQ(meta(DatabaseMaintenance::kQuickCheckFailedKey), "1");
  // A check that found damage still counts as done, so its time is stored as after a passed one.
  EXPECT_EQ(meta(DatabaseMaintenance::kLastQuickCheckKey), std::to_string(clock.nowMs()));
  EXPECT_EQ(log->codes("maintenance"), (std::vector<std::string>{"warning quick_check_failed"}));
}

TEST_F(DatabaseMaintenanceTest, ACheckPastItsCapIsInterruptedAndFreesTheWorker) {
  fillJunk(400000);
  // Far below what the check of this table takes (tens of milliseconds
  // here): a cap close to it let a fast check finish first now and then.
  const auto cap = std::chrono::milliseconds(1);
  makeMaintenance(cap, &QtTimerSource::instance());
  const auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(awaitTask(maintenance->quickCheck()), TimeoutError);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  // The slack of one second covers scheduling; what matters is that the call ends soon after the
  // cap.
  EXPECT_LT(elapsed, cap + std::chrono::seconds(1));
  // An interrupted check stores no time, so it stays due and the run below tries it again. The
  // read also needs the worker, so an answer shows that it is free.
  EXPECT_EQ(meta(DatabaseMaintenance::kLastQuickCheckKey), std::nullopt);
  // The run logs the timeout as the step's failure and still vacuums.
  awaitTask(maintenance->run());
  EXPECT_EQ(log->codes("maintenance"), (std::vector<std::string>{"warning quick_check timeout"}));
}

TEST_F(DatabaseMaintenanceTest, TheVacuumReturnsAtMostFortyPassesOfFreePages) {
  // With pages of 4096 bytes, two texts of 3000 characters cannot share one, so the row count
  // roughly equals the page count.
  fillJunk(12000, 3000);  // one row a page
  run([](SqlSession& s) { s.execute("DROP TABLE junk"); });
  const std::int64_t before = freelist();
  // One call returns at most 40 passes of 256 pages, 10240 in all. With fewer free pages than
  // that, the first call would empty the list and the limit would go untested.
  ASSERT_GT(before, 40 * 256);
  awaitTask(maintenance->vacuum());
  EXPECT_EQ(freelist(), before - 40 * 256);
  awaitTask(maintenance->vacuum());
  // About 12000 pages less 10240 leaves fewer than one call can return, so the second call
  // finishes the list.
  EXPECT_EQ(freelist(), 0);
  EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace vellumo
