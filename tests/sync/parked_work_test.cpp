// Records that arrive before their parents: a snapshot that sends every
// child before its parent parks nearly all of it, and what the parked
// passes then do must grow with the records, not with the records times the
// pages they come in; the workspace ends the same as when sent in order.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "sync/apply_fixture.h"

namespace vellumo {
namespace {

using testing::kDeviceA;
using testing::Records;
using testing::stampAt;
using testing::uidOf;

// Records per pulled page.
constexpr std::size_t kPerPage = 25;
// Blocks per page of the workspace; pages hang in chains of five below one
// top page.
constexpr int kBlocksPerPage = 8;
constexpr int kChain = 5;

// The workspace as another device sends it in order: the top page, then
// each page with its blocks, and after each a page of its own at the top
// level. Sent the other way round, everything below the top page waits
// for it, while the pages at the top level apply as they come, in nearly
// every pulled page.
std::vector<SyncChange> inOrder(int records) {
  std::vector<SyncChange> all;
  const std::string top = uidOf(0x0fffff);
  all.push_back(Records::page(top, stampAt(1000, 0, kDeviceA), "Top"));
  const int pages = records / (kBlocksPerPage + 2);
  for (int p = 0; p < pages; ++p) {
    const std::string page = uidOf(0x100000 + p);
    const std::string parent = p % kChain == 0 ? top : uidOf(0x100000 + p - 1);
    all.push_back(Records::page(page, stampAt(1000, p + 1, kDeviceA), "Page " + std::to_string(p), parent));
    for (int b = 0; b < kBlocksPerPage; ++b) {
      const int n = p * kBlocksPerPage + b;
      all.push_back(Records::block(uidOf(0x200000 + n), stampAt(2000, n, kDeviceA), page, "words " + std::to_string(n)));
    }
    all.push_back(Records::page(uidOf(0x300000 + p), stampAt(3000, p, kDeviceA), "Loose " + std::to_string(p)));
  }
  return all;
}

// Virtual-machine steps of the statements on the parked tables: the
// parked passes' work, whatever the machine's speed.
struct ParkedSteps {
  std::atomic<std::int64_t> steps{0};
  static int onProfile(unsigned, void* self, void* statement, void*) {
    auto* stmt = static_cast<sqlite3_stmt*>(statement);
    const int done = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
    const char* sql = sqlite3_sql(stmt);
    if (sql != nullptr && std::string_view(sql).find("sync_parked") != std::string_view::npos) {
      static_cast<ParkedSteps*>(self)->steps += done;
    }
    return 0;
  }
};

class ParkedWorkTest : public testing::ApplyTest {
 protected:
  // Applies `records` in pages; gives the parked tables' steps.
  std::int64_t applyInPages(const std::vector<SyncChange>& records) {
    ParkedSteps counted;
    run([&counted](SqlSession& s) {
      sqlite3_trace_v2(s.connection().handle(), SQLITE_TRACE_PROFILE, &ParkedSteps::onProfile, &counted);
    });
    for (std::size_t at = 0; at < records.size(); at += kPerPage) {
      const auto end = records.begin() + static_cast<std::ptrdiff_t>(std::min(records.size(), at + kPerPage));
      apply(std::vector<SyncChange>(records.begin() + static_cast<std::ptrdiff_t>(at), end));
    }
    run([](SqlSession& s) { sqlite3_trace_v2(s.connection().handle(), 0, nullptr, nullptr); });
    return counted.steps.load();
  }
  // The workspace as the tables hold it.
  std::vector<std::string> rows() {
    return run([](SqlSession& s) {
      std::vector<std::string> all;
      for (const SqlRow& row : s.select("SELECT uid, coalesce(parent_uid, '-') AS p, title, hlc FROM pages ORDER BY uid")) {
        all.push_back(row.text("uid") + " " + row.text("p") + " " + row.text("title") + " " + row.text("hlc"));
      }
      for (const SqlRow& row : s.select("SELECT uid, page_uid, plain, hlc FROM blocks ORDER BY uid")) {
        all.push_back(row.text("uid") + " " + row.text("page_uid") + " " + row.text("plain") + " " + row.text("hlc"));
      }
      all.push_back("search rows " + std::to_string(s.select("SELECT count(*) AS n FROM search_rows").at(0).integer("n")));
      all.push_back("parked " + std::to_string(s.select("SELECT count(*) AS n FROM sync_parked").at(0).integer("n")));
      return all;
    });
  }
  void startOver() {
    TearDown();
    SetUp();
  }
};

TEST_F(ParkedWorkTest, AReversedSnapshotTakesWorkLinearInItsRecordsAndEndsAsInOrder) {
  std::vector<std::int64_t> work;
  for (const int records : {1500, 3000}) {
    SCOPED_TRACE(std::to_string(records) + " records");
    std::vector<SyncChange> reversed = inOrder(records);
    std::reverse(reversed.begin(), reversed.end());
    startOver();
    work.push_back(applyInPages(reversed));
    const std::vector<std::string> fromReversed = rows();
    expectIntact("reversed");

    startOver();
    applyInPages(inOrder(records));
    EXPECT_EQ(fromReversed, rows());
    EXPECT_EQ(fromReversed.back(), "parked 0");
  }
  // Twice the records (and twice the pages they come in): about twice the
  // work. Passes that each read every parked record again make it four
  // times.
  EXPECT_LT(static_cast<double>(work[1]), 2.5 * static_cast<double>(work[0]))
      << "steps " << work[0] << " and then " << work[1];
}

}  // namespace
}  // namespace vellumo
