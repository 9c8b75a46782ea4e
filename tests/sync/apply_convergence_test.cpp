// Two databases that receive the same records from two devices, each in
// its own shuffled order and cut into pages of its own, end up equal:
// whatever arrives first, parks or loses, the newest version of every
// record wins and the children of deleted pages go.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "sync/apply/orphan_cleanup.h"
#include "sync/apply_fixture.h"

namespace vellumo {
namespace {

using testing::kDeviceA;
using testing::kDeviceB;
using testing::Records;
using testing::stampAt;
using testing::uidOf;

// One receiving device with its own file and engine parts.
struct Receiver {
  Receiver(const std::filesystem::path& file, const Clock& clock, const char* device)
      : db(AppDatabase::openInBackground(file)), hlc(clock, std::string(device)), outbox(store, clock),
        adapters(clock, [](std::int64_t) { return std::string("copy"); }), applier(adapters, hlc, store, clock),
        cleanup(applier, adapters, hlc, store, outbox, clock) {
    adapters.attach({&hlc, &outbox});
    testing::awaitTask(db->run([this](SqlSession& s) { store.ensureTables(s); }));
  }
  ~Receiver() { testing::awaitTask(db->closeQuietly()); }

  void receive(const std::vector<SyncChange>& page) {
    testing::awaitTask(db->run([this, page](SqlSession& s) { applier.applyPage(s, page, outbox); }));
  }
  void endCycle() {
    testing::awaitTask(db->run([this](SqlSession& s) { cleanup.tombstoneOrphans(s); }));
  }
  // The live rows and what is derived from them, in a stable order.
  std::vector<std::string> contents() {
    return testing::awaitTask(db->run([](SqlSession& s) {
      std::vector<std::string> lines;
      const auto add = [&](const char* sql) {
        for (const SqlRow& row : s.select(sql)) {
          std::string line;
          for (const char* column : {"a", "b", "c", "d", "e"}) {
            line += row.optionalText(column).value_or("<null>") + "|";
          }
          lines.push_back(std::move(line));
        }
      };
      add("SELECT 'page:' || uid AS a, parent_uid AS b, title AS c, sort_key AS d, hlc AS e FROM pages ORDER BY uid");
      add("SELECT 'block:' || uid AS a, page_uid AS b, text || props AS c, plain AS d, hlc AS e FROM blocks "
          "ORDER BY uid");
      add("SELECT 'search:' || r.ref AS a, r.page_uid AS b, w.body AS c, r.kind AS d, '' AS e FROM search_rows r "
          "JOIN search_words w ON w.rowid = r.id ORDER BY r.ref");
      add("SELECT 'link:' || source_block_uid AS a, target_page_uid AS b, kind AS c, source_page_uid AS d, '' AS e "
          "FROM links ORDER BY source_block_uid, target_page_uid");
      return lines;
    }));
  }

  std::unique_ptr<AppDatabase> db;
  SyncStore store;
  HlcClock hlc;
  OutboxReader outbox;
  SyncApplier adapters;
  RemoteApplier applier;
  OrphanCleanup cleanup;
};

// What two devices pushed: versions of pages (some below others) and of
// their blocks (some mentioning other pages), and deletions that are each
// record's last word.
std::vector<SyncChange> twoDevicesWrote(std::mt19937& random) {
  std::vector<SyncChange> records;
  constexpr int kPages = 40;
  constexpr int kBlocksPerPage = 4;
  std::uniform_int_distribution<int> wall(1000, 1900);
  std::uniform_int_distribution<int> versions(1, 3);
  std::bernoulli_distribution deleted(0.2);
  std::bernoulli_distribution fromA(0.5);
  const auto stamps = [&](int n) {
    std::vector<std::string> list;
    while (static_cast<int>(list.size()) < n) {
      std::string stamp = stampAt(wall(random), 0, fromA(random) ? kDeviceA : kDeviceB);
      if (std::find(list.begin(), list.end(), stamp) == list.end()) list.push_back(std::move(stamp));
    }
    std::sort(list.begin(), list.end());
    return list;
  };
  for (int p = 1; p <= kPages; ++p) {
    const std::string page = uidOf(p);
    // Half the pages below an earlier one, the rest at the top level.
    const std::optional<std::string> parent =
        p > 5 && p % 2 == 0 ? std::optional(uidOf(1 + (p * 7) % (p - 1))) : std::nullopt;
    const int n = versions(random);
    const bool goes = deleted(random);
    const std::vector<std::string> pageStamps = stamps(n + (goes ? 1 : 0));
    for (int v = 0; v < n; ++v) {
      records.push_back(Records::page(page, pageStamps[v], "Page " + std::to_string(p) + " v" + std::to_string(v),
                                      parent));
    }
    if (goes) records.push_back(Records::deletion("page", page, pageStamps.back()));
    for (int b = 0; b < kBlocksPerPage; ++b) {
      const std::string block = uidOf(1000 + p * 10 + b);
      const int m = versions(random);
      const bool blockGoes = deleted(random);
      const std::vector<std::string> blockStamps = stamps(m + (blockGoes ? 1 : 0));
      for (int v = 0; v < m; ++v) {
        nlohmann::ordered_json payload =
            Records::blockPayload(page, "text " + std::to_string(b) + "." + std::to_string(v), "a" + std::to_string(b));
        payload["text"].push_back({{"p", uidOf(1 + (p + b) % kPages)}});
        records.push_back(Records::live("block", block, blockStamps[v], payload));
      }
      if (blockGoes) records.push_back(Records::deletion("block", block, blockStamps.back()));
    }
  }
  return records;
}

void deliver(Receiver& receiver, std::vector<SyncChange> records, std::mt19937& random) {
  std::shuffle(records.begin(), records.end(), random);
  std::uniform_int_distribution<std::size_t> size(1, 60);
  std::bernoulli_distribution cycleEnds(0.3);
  for (std::size_t at = 0; at < records.size();) {
    const std::size_t end = std::min(records.size(), at + size(random));
    receiver.receive(std::vector<SyncChange>(records.begin() + static_cast<std::ptrdiff_t>(at),
                                             records.begin() + static_cast<std::ptrdiff_t>(end)));
    if (cycleEnds(random)) receiver.endCycle();
    at = end;
  }
  receiver.endCycle();
}

TEST(ApplyConvergenceTest, ShuffledStreamsFromTwoDevicesLeaveEqualDatabases) {
  testing::TempFolder temp;
  testing::ManualClock clock;
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const std::vector<SyncChange> records = twoDevicesWrote(random);
    Receiver first(temp / ("first" + std::to_string(seed) + ".sqlite"), clock, "1111111111111111111111111111111a");
    Receiver second(temp / ("second" + std::to_string(seed) + ".sqlite"), clock, "2222222222222222222222222222222b");
    // The order a single pull would give, and a scrambled one.
    first.receive(records);
    first.endCycle();
    deliver(second, records, random);
    const std::vector<std::string> expected = first.contents();
    EXPECT_GT(expected.size(), 100u);
    EXPECT_EQ(second.contents(), expected);
  }
}

}  // namespace
}  // namespace vellumo
