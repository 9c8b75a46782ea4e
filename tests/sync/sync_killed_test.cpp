// Two computers, each a process of its own, do random work (pages, blocks,
// properties and their values, attachments) against the sync service
// while it drops connections before and after handling them, answers 429
// and 5xx, sends bodies that stall, answers late and shuffles the pulled
// pages, and while either computer is killed (SIGKILL) at random moments
// and started again. Once the faults stop and both have
// finished a cycle, their files hold the same records, row by row as the
// sqlite3 tool reads them, and every edit either computer saved is there
// or was replaced by a later version of the same record.
//
// VELLUMO_SYNC_KILLED_OPERATIONS sets the saved operations of a run
// (10,000 unless told; the work stops after 90 s per 10,000 at the latest),
// VELLUMO_SYNC_KILLED_SEEDS the runs' seeds ("5" unless told, e.g. "5,6,7").
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "store/sqlite_cli.h"
#include "support/fake_sync_service.h"
#include "support/temp_folder.h"
#include "sync_records.h"

namespace vellumo::killed_sync {
namespace {

using Answer = testing::FakeSyncService::Answer;
using Breakage = testing::FakeSyncService::Breakage;
using Json = nlohmann::json;

constexpr const char* kRoutes[][2] = {{"POST", "/v1/sync/vellumo/push"}, {"GET", "/v1/sync/vellumo/pull"}};

int operations() {
  const char* text = std::getenv("VELLUMO_SYNC_KILLED_OPERATIONS");
  return text ? std::max(100, std::atoi(text)) : 10000;
}

std::vector<unsigned> seeds() {
  const char* text = std::getenv("VELLUMO_SYNC_KILLED_SEEDS");
  std::vector<unsigned> found;
  for (const QString& part : QString::fromUtf8(text ? text : "5").split(',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const unsigned seed = part.trimmed().toUInt(&ok);
    if (ok) found.push_back(seed);
  }
  if (found.empty()) found.push_back(5);
  return found;
}

void pause(std::chrono::milliseconds time) {
  QEventLoop loop;
  QTimer::singleShot(time, &loop, &QEventLoop::quit);
  loop.exec();
}

struct Computer {
  std::filesystem::path folder;
  std::string device;
  std::string token;
  std::unique_ptr<QProcess> process;

  bool running() const { return process && process->state() != QProcess::NotRunning; }
  void start(const QString& url, const QStringList& mode) {
    process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(QStringLiteral(VELLUMO_SYNC_CLIENT_PROCESS),
                   QStringList{QString::fromStdString(folder.string()), url, QString::fromStdString(device),
                               QString::fromStdString(token)} +
                       mode);
    process->waitForStarted(30000);
  }
  // Waits in the event loop, so that the service answers meanwhile.
  int finish(std::chrono::seconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    while (running() && std::chrono::steady_clock::now() < until) pause(std::chrono::milliseconds(50));
    if (running()) {
      process->kill();
      process->waitForFinished();
      return -1;
    }
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
  }
  void kill() {
    process->kill();
    process->waitForFinished();
  }
  std::vector<Json> journal() const {
    std::vector<Json> lines;
    std::ifstream file(folder / "journal.jsonl");
    for (std::string line; std::getline(file, line);) {
      // The line a kill cut short was never finished, nor its edit known saved.
      const Json entry = Json::parse(line, nullptr, false);
      if (entry.is_object()) lines.push_back(entry);
    }
    return lines;
  }
};

// (entity, uid) → its hlc, whether deleted, and the digest of its fields,
// as the work journals them.
struct Held {
  std::string hlc;
  bool deleted = false;
  std::string digest;
};
std::map<std::pair<std::string, std::string>, Held> heldRecords(const std::filesystem::path& file) {
  std::map<std::pair<std::string, std::string>, Held> held;
  // A tombstone left behind a record written again counts for nothing.
  const auto add = [&](const std::string& entity, const std::string& sql, bool deleted) {
    for (const Json& row : Json(testing::cliQuery(file, sql))) {
      held.try_emplace({entity, row["uid"].get<std::string>()}, Held{row["hlc"], deleted, row.value("digest", "")});
    }
  };
  for (const testing::SyncedTable& table : testing::kSyncedTables) {
    add(table.entity, std::string("SELECT uid, hlc, ") + table.digest + " AS digest FROM " + table.table, false);
  }
  for (const testing::SyncedTable& table : testing::kSyncedTables) {
    const std::string is = std::string(" WHERE entity = '") + table.entity + "'";
    add(table.entity, "SELECT uid, hlc FROM sync_tombstones" + is, true);
    // The deletion of a record never seen here waits parked.
    add(table.entity, "SELECT uid, hlc FROM sync_parked" + is + " AND payload IS NULL", true);
  }
  return held;
}

// The statements whose rows both files must hold alike: every synced
// table, then the deleted records (tombstones, and deletions of records
// never seen here, which wait parked; either left behind a record written
// again is none).
std::vector<std::string> comparedStatements() {
  std::vector<std::string> statements;
  std::string written;
  for (const testing::SyncedTable& table : testing::kSyncedTables) {
    statements.push_back(std::string("SELECT ") + table.columns + " FROM " + table.table + " ORDER BY uid");
    written += std::string(" AND NOT (entity = '") + table.entity + "' AND uid IN (SELECT uid FROM " + table.table + "))";
  }
  statements.push_back("SELECT entity, uid FROM (SELECT entity, uid FROM sync_tombstones UNION SELECT entity, uid FROM "
                       "sync_parked WHERE payload IS NULL) WHERE 1" + written + " ORDER BY 1, 2");
  return statements;
}

// The rows only one of the two holds (the first ten each way), to read
// which records the computers disagree on.
std::string differences(const Json& first, const Json& second) {
  std::set<std::string> a;
  std::set<std::string> b;
  for (const Json& row : first) a.insert(row.dump());
  for (const Json& row : second) b.insert(row.dump());
  std::string text;
  const auto only = [&](const std::set<std::string>& in, const std::set<std::string>& notIn, const char* which) {
    int shown = 0;
    for (const std::string& row : in) {
      if (!notIn.contains(row) && ++shown <= 10) text += std::string("only in ") + which + ": " + row + "\n";
    }
  };
  only(a, b, "c0");
  only(b, a, "c1");
  return text;
}

class SyncKilledTest : public ::testing::TestWithParam<unsigned> {
 protected:
  // Now and then one scripted refusal on a route, once the last was used.
  void maybeRefuse(std::mt19937& random) {
    const auto& [method, path] = kRoutes[random() % 2];
    const std::size_t asked = service.requestsTo(method, path).size();
    if (refusedAt_.contains(path) && refusedAt_[path] >= asked) return;
    refusedAt_[path] = asked;
    Answer answer;
    switch (random() % 4) {
      case 0: answer = Answer::error(500, "internal", "internal"); break;
      case 1: answer = Answer::error(503, "busy", "busy"); answer.headers.emplace_back("Retry-After", "1"); break;
      case 2: answer = Answer::error(429, "slow_down", "slow_down"); break;
      default: answer = Answer::error(502, "gateway", "bad_gateway"); break;
    }
    service.script(method, path, answer);
    ++refusals_;
  }

  testing::FakeSyncService service;
  testing::TempFolder temp;
  std::map<QString, std::size_t> refusedAt_;
  int refusals_ = 0;
};

TEST_P(SyncKilledTest, KilledComputersUnderABrokenServiceEndWithTheSameRecordsAndEverySavedEdit) {
  std::mt19937 random(GetParam());
  Computer computers[2] = {{temp / "c0", "f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1a1", "token-0", {}},
                           {temp / "c1", "f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1b2", "token-1", {}}};
  for (Computer& c : computers) {
    std::filesystem::create_directories(c.folder);
    service.addToken(c.token, "user-1", c.device);
  }
  bool faulting = true;
  std::map<Breakage, int> broken;
  std::mt19937 breaking(GetParam() * 7919u);
  service.breakageDelay = std::chrono::milliseconds(800);
  service.breakage = [&](const testing::FakeSyncService::Request& request) {
    if (!faulting || breaking() % 3 != 0) return Breakage::none;
    const bool pull = request.path.endsWith("/pull");
    const Breakage kinds[] = {Breakage::dropBefore, Breakage::dropAfter, Breakage::stalledBody, Breakage::delayed,
                              pull ? Breakage::shuffled : Breakage::delayed};
    const Breakage kind = kinds[breaking() % 5];
    ++broken[kind];
    return kind;
  };

  int kills = 0;
  int starts = 0;
  const auto saved = [&] { return computers[0].journal().size() + computers[1].journal().size(); };
  // The work goes on until both the operations and every kind of fault have
  // happened often enough: how many of each a run meets depends on how fast
  // the machine saves, which is why the count alone is not enough.
  const auto faultedEnough = [&] {
    if (kills < 5 || refusals_ < 10) return false;
    for (const Breakage kind : {Breakage::dropBefore, Breakage::dropAfter, Breakage::stalledBody, Breakage::delayed,
                                Breakage::shuffled}) {
      if (broken[kind] < 2) return false;
    }
    return true;
  };
  QElapsedTimer working;
  working.start();
  while ((saved() < static_cast<std::size_t>(operations()) || !faultedEnough()) && working.elapsed() < 90'000 * std::max(1, operations() / 10000)) {
    for (Computer& c : computers) {
      if (c.running()) continue;
      ++starts;
      c.start(service.baseUrl(), {"work", QString::number(random()), QString::number(200 + random() % 600)});
    }
    pause(std::chrono::milliseconds(100 + random() % 1000));
    if (random() % 2 == 0) maybeRefuse(random);
    if (random() % 5 < 2) {
      Computer& victim = computers[random() % 2];
      if (victim.running()) {
        victim.kill();
        ++kills;
      }
    }
  }
  for (Computer& c : computers) {
    if (c.running()) {
      c.kill();
      ++kills;
    }
  }

  // The faults stop; the refusals still scripted are used up by the cycles.
  faulting = false;
  for (int round = 0; round < 2; ++round) {
    for (Computer& c : computers) {
      SCOPED_TRACE(c.folder.string() + " round " + std::to_string(round));
      c.start(service.baseUrl(), {"settle"});
      EXPECT_EQ(c.finish(std::chrono::seconds(300)), 0) << c.process->readAll().toStdString();
    }
  }
  // The run did what it says.
  EXPECT_GE(kills, 5);
  EXPECT_GE(starts, 10);
  EXPECT_GE(refusals_, 10);
  for (const Breakage kind : {Breakage::dropBefore, Breakage::dropAfter, Breakage::stalledBody, Breakage::delayed,
                              Breakage::shuffled}) {
    EXPECT_GE(broken[kind], 2) << static_cast<int>(kind);
  }

  // Row by row, as the sqlite3 tool reads the two files.
  const std::filesystem::path files[2] = {computers[0].folder / "db.sqlite", computers[1].folder / "db.sqlite"};
  for (const std::string& statement : comparedStatements()) {
    SCOPED_TRACE(statement);
    const Json first = testing::cliQuery(files[0], statement);
    const Json second = testing::cliQuery(files[1], statement);
    EXPECT_TRUE(first == second) << differences(first, second);
    EXPECT_GT(first.size(), 20u);
  }
  for (const std::filesystem::path& file : files) EXPECT_EQ(testing::cliScalar(file, "PRAGMA integrity_check"), "ok");

  // Every saved edit is there, or a later version of its record is.
  const auto held = heldRecords(files[0]);
  int lost = 0;
  int present = 0;
  for (const Computer& c : computers) {
    for (const Json& edit : c.journal()) {
      const auto found = held.find({edit["entity"].get<std::string>(), edit["uid"].get<std::string>()});
      const std::string hlc = edit["hlc"];
      const bool kept = found != held.end() &&
                        (found->second.hlc > hlc || (found->second.hlc == hlc && found->second.deleted == edit["deleted"] &&
                                                     found->second.digest == edit["digest"]));
      if (!kept && ++lost <= 10) {
        ADD_FAILURE() << "lost: " << edit.dump() << " from " << c.folder.filename() << "; held: "
                      << (found == held.end() ? std::string("nothing")
                                              : found->second.hlc + (found->second.deleted ? " deleted " : " ") +
                                                    found->second.digest);
      }
      if (kept && found->second.hlc == hlc) ++present;
    }
  }
  EXPECT_EQ(lost, 0);
  EXPECT_GT(present, 100);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SyncKilledTest, ::testing::ValuesIn(seeds()));

}  // namespace
}  // namespace vellumo::killed_sync
