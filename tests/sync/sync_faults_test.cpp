// Two computers doing random work while the service fails in every way it
// may (refusals, 429 and 5xx with and without retry-after, slow answers)
// and either computer is closed and opened again: once the faults stop and
// both have finished a cycle, their files hold the same records, row by
// row as the sqlite3 tool reads them, and the last text written to every
// block is there.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "store/sqlite_cli.h"
#include "sync_client.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using Answer = testing::FakeSyncService::Answer;
using testing::awaitTask;
using testing::SyncClient;
using testing::textBlock;

constexpr const char* kFaultDevices[] = {"f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0a1", "f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0b2"};
const QString kRoutes[][2] = {{"POST", "/v1/sync/vellumo/push"}, {"GET", "/v1/sync/vellumo/pull"}};

class SyncFaultsTest : public ::testing::TestWithParam<unsigned>, protected testing::SyncWorld {
 protected:
  // A computer opened again finds the preferences it stored before, as the
  // program does on disk.
  std::unique_ptr<SyncClient> open(int which, std::map<std::string, std::string> preferences = {}) {
    auto client = std::make_unique<SyncClient>(service, temp / ("c" + std::to_string(which)), clock, timers,
                                               kFaultDevices[which], "token-" + std::to_string(which));
    client->prefs.values = std::move(preferences);
    client->startSignedIn();
    return client;
  }
  std::vector<std::string> column(SyncClient& client, const std::string& sql) {
    return client.run([sql](SqlSession& s) {
      std::vector<std::string> values;
      for (const SqlRow& row : s.select(sql)) values.push_back(row.text("v"));
      return values;
    });
  }
  // One fault on a route at a time: a new one only once the last was used.
  void maybeFault(std::mt19937& random) {
    std::uniform_int_distribution<int> route(0, 1);
    const auto& [method, path] = kRoutes[route(random)];
    const std::size_t asked = service.requestsTo(method, path).size();
    if (scriptedAt_.contains(path) && scriptedAt_[path] >= asked) return;
    scriptedAt_[path] = asked;
    std::uniform_int_distribution<int> kind(0, 4);
    Answer answer;
    switch (kind(random)) {
      case 0: answer = Answer::error(500, "internal", "internal"); break;
      case 1: answer = Answer::error(503, "busy", "busy"); answer.headers.emplace_back("Retry-After", "1"); break;
      case 2: answer = Answer::error(429, "slow_down", "slow_down"); break;
      case 3: answer = Answer::error(502, "gateway", "bad_gateway"); break;
      default: answer = Answer::error(409, "conflict", "batch_conflict"); break;
    }
    service.script(method, path, answer);
    ++faults_;
  }

  std::map<QString, std::size_t> scriptedAt_;
  int faults_ = 0;
};

TEST_P(SyncFaultsTest, RandomWorkUnderFaultsEndsInTheSameRecordsOnBothComputers) {
  std::mt19937 random(GetParam());
  std::unique_ptr<SyncClient> clients[2] = {open(0), open(1)};
  // Block uid to the text last written to it, while nobody deleted it.
  std::map<std::string, std::string> lastText;
  std::set<std::string> deleted;
  int made = 0;
  int restarts = 0;
  const auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  std::bernoulli_distribution fault(0.08), syncNow(0.15), restart(0.01);
  for (int step = 0; step < 2000; ++step) {
    SyncClient& c = *clients[random() % 2];
    clock.advance(std::chrono::milliseconds(1 + random() % 1500));
    const std::vector<std::string> pages = column(c, "SELECT uid AS v FROM pages ORDER BY uid");
    const std::vector<std::string> blocks = column(c, "SELECT uid AS v FROM blocks ORDER BY uid");
    switch (pages.empty() ? 0 : random() % 6) {
      case 0: {  // a page, under an older one now and then
        const std::string parent = pages.empty() ? "" : pick(pages);
        c.createPage("Page " + std::to_string(++made), random() % 3 == 0 && !parent.empty()
                                                           ? std::optional(parent)
                                                           : std::nullopt);
        break;
      }
      case 1: c.renamePage(pick(pages), "Renamed " + std::to_string(step)); break;
      case 2:
      case 3: {  // typing into a block, new or existing
        char uid[33];
        std::snprintf(uid, sizeof uid, "%032x", 0x10000 + static_cast<int>(random() % 1500));
        if (deleted.contains(uid)) break;
        const std::vector<std::string> owner =
            column(c, std::string("SELECT page_uid AS v FROM blocks WHERE uid = '") + uid + "'");
        const std::string page = owner.empty() ? pick(pages) : owner.front();
        const std::string text = "typed " + std::to_string(step);
        c.writeBlock(textBlock(uid, page, "a" + std::to_string(random() % 50), text));
        lastText[uid] = text;
        break;
      }
      case 4:
        if (!blocks.empty()) {
          const std::string uid = pick(blocks);
          c.deleteBlock(uid);
          deleted.insert(uid);
          lastText.erase(uid);
        }
        break;
      default:
        awaitTask(c.settings.writeSynced("editor_text_scale", std::to_string(1.0 + (random() % 5) / 10.0)));
        break;
    }
    if (fault(random)) maybeFault(random);
    if (syncNow(random)) c.sync();
    timers.advance(std::chrono::milliseconds(random() % 3000));
    if (restart(random)) {
      ++restarts;
      const int which = &c == clients[0].get() ? 0 : 1;
      // The preferences as the computer leaves them on disk, read once it
      // has closed: a remote value that won can still be written while it
      // closes.
      clients[which]->close();
      std::map<std::string, std::string> preferences = clients[which]->prefs.values;
      clients[which].reset();
      clients[which] = open(which, std::move(preferences));
    }
  }

  // The faults stop: the scripted ones left are used up, then both settle.
  for (int round = 0; round < 12; ++round) {
    clients[0]->sync();
    clients[1]->sync();
  }
  for (auto& client : clients) {
    EXPECT_EQ(client->outboxCount(), 0);
    EXPECT_EQ(client->runner.status().state, SyncState::idle);
  }
  // The run did what it says.
  EXPECT_GT(faults_, 40);
  EXPECT_GT(restarts, 5);
  EXPECT_GT(clients[0]->count("SELECT count(*) FROM pages"), 100);
  EXPECT_GT(clients[0]->count("SELECT count(*) FROM blocks"), 100);
  EXPECT_GT(clients[0]->count("SELECT count(*) FROM sync_tombstones"), 50);
  std::vector<std::string> first = clients[0]->contents();
  std::vector<std::string> second = clients[1]->contents();
  std::sort(first.begin(), first.end());
  std::sort(second.begin(), second.end());
  std::vector<std::string> onlyFirst;
  std::vector<std::string> onlySecond;
  std::set_difference(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(onlyFirst));
  std::set_difference(second.begin(), second.end(), first.begin(), first.end(), std::back_inserter(onlySecond));
  EXPECT_EQ(onlyFirst, std::vector<std::string>());
  EXPECT_EQ(onlySecond, std::vector<std::string>());
  EXPECT_EQ(clients[0]->prefs.values["editor_text_scale"], clients[1]->prefs.values["editor_text_scale"]);
  // Every block's last text is there, on the block or on its conflict copy.
  for (const auto& [uid, text] : lastText) {
    SCOPED_TRACE(uid);
    EXPECT_GE(clients[0]->count("SELECT count(*) FROM blocks WHERE plain = '" + text + "' OR plain LIKE '%' || "
                                "char(10) || '" + text + "'"),
              1);
  }

  // Row by row, as the sqlite3 tool reads the files once both are closed.
  clients[0].reset();
  clients[1].reset();
  for (const char* statement : {"SELECT uid, parent_uid, title, sort_key, hlc FROM pages ORDER BY uid",
                                "SELECT uid, page_uid, sort_key, type, text, props, hlc FROM blocks ORDER BY uid",
                                "SELECT entity, uid FROM sync_tombstones UNION SELECT entity, uid FROM sync_parked WHERE payload IS NULL "
                                "ORDER BY 1, 2"}) {
    SCOPED_TRACE(statement);
    const nlohmann::json rows = testing::cliQuery(temp / "c0" / "db.sqlite", statement);
    EXPECT_TRUE(rows == testing::cliQuery(temp / "c1" / "db.sqlite", statement));
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SyncFaultsTest, ::testing::Values(11u, 12u));

}  // namespace
}  // namespace vellumo
