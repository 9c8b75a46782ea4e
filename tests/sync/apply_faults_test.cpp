// A page of remote records that fails half-way (a disk that fills up, a
// write that fails) leaves nothing of itself: not a row, not a search row,
// not a parked record, and no memory of parents it deleted.
#include <gtest/gtest.h>

#include "store/fault_vfs.h"
#include "sync/apply_fixture.h"

namespace vellumo {
namespace {

using testing::FaultVfs;
using testing::kDeviceA;
using testing::kDeviceB;
using testing::Records;
using testing::stampAt;
using testing::uidOf;

class ApplyFaultsTest : public testing::ApplyTest {
 protected:
  void SetUp() override {
    FaultVfs::install();
    ApplyTest::SetUp();
  }
  void TearDown() override {
    FaultVfs::reset();
    ApplyTest::TearDown();
    FaultVfs::uninstall();
  }
  // Everything a page of records can change, as text.
  std::string state() {
    return run([](SqlSession& s) {
      std::string all;
      for (const char* sql : {"SELECT uid || title || hlc AS v FROM pages ORDER BY uid",
                              "SELECT uid || plain || hlc AS v FROM blocks ORDER BY uid",
                              "SELECT ref || page_uid AS v FROM search_rows ORDER BY ref",
                              "SELECT entity || uid || hlc AS v FROM sync_tombstones ORDER BY uid",
                              "SELECT entity || uid || hlc AS v FROM sync_parked ORDER BY uid",
                              "SELECT source_block_uid || target_page_uid AS v FROM links ORDER BY 1"}) {
        for (const SqlRow& row : s.select(sql)) all += row.text("v") + "\n";
        all += "--\n";
      }
      return all;
    });
  }
};

TEST_F(ApplyFaultsTest, AFailureMidPageLeavesNothingHalfApplied) {
  const std::string kept = uidOf(1);
  apply({Records::page(kept, stampAt(100, 0, kDeviceA), "Kept"), Records::block(uidOf(2), stampAt(100, 1, kDeviceA),
                                                                               kept, "kept text")});
  applier.drainTouched();
  const std::string before = state();

  // Enough records that the page's writes leave SQLite's cache for the file.
  std::vector<SyncChange> page{Records::deletion("page", kept, stampAt(200, 0, kDeviceB))};
  for (int i = 10; i < 400; ++i) {
    page.push_back(Records::page(uidOf(i), stampAt(200, i, kDeviceB), "Page " + std::to_string(i)));
    page.push_back(Records::block(uidOf(1000 + i), stampAt(201, i, kDeviceB), uidOf(i), std::string(300, 'w')));
    page.push_back(Records::block(uidOf(5000 + i), stampAt(202, i, kDeviceB), uidOf(99999), "parked"));
  }
  struct Fault {
    const char* name;
    std::function<void()> arm;
  };
  const std::string file = (temp / "db1.sqlite").string();
  const std::vector<Fault> faults = {
      {"the disk fills up mid-page", [] { FaultVfs::fillDiskAfter(200000); }},
      {"a write fails", [file] { FaultVfs::failWrites(file); }},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    fault.arm();
    EXPECT_THROW(apply(page), std::exception);
    FaultVfs::reset();
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(applier.drainTouched().empty());
    expectIntact(fault.name);
  }
  // The same page applies whole once the disk has room again.
  const PageApplyResult result = apply(page);
  EXPECT_EQ(result.parkedApplied, 0);
  EXPECT_EQ(title(kept), std::nullopt);
  EXPECT_EQ(count("SELECT count(*) AS n FROM pages"), 390);
  EXPECT_EQ(count("SELECT count(*) AS n FROM sync_parked"), 390);
  expectIntact("after the retry");
}

}  // namespace
}  // namespace vellumo
