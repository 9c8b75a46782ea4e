// Shared parts of the tests that apply remote records: a real database file
// with the sync tables, the engine's clock, outbox and store, every record
// adapter, and builders of the records another device would send.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "log/diagnostic_log.h"
#include "model/blocks/block.h"
#include "store/engine/app_database.h"
#include "store/engine/hlc_clock.h"
#include "store/engine/sql_session.h"
#include "store/write/block_store.h"
#include "store/write/link_index.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/recording_log_sink.h"
#include "support/temp_folder.h"
#include "sync/apply/remote_applier.h"
#include "sync/apply/settings_record_adapter.h"
#include "sync/apply/sync_applier.h"
#include "store/sync/outbox_reader.h"
#include "store/sync/sync_payloads.h"
#include "store/sync/sync_store.h"

namespace vellumo::testing {

// Device ids are 32 hex digits and close every stamp. With equal time and counter the id decides
// the order of the text: kDeviceB's stamp sorts after kDeviceA's, and both after kLocalDevice's.
inline constexpr const char* kLocalDevice = "11111111111111111111111111111111";
inline constexpr const char* kDeviceA = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
inline constexpr const char* kDeviceB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
inline constexpr const char* kZeroDevice = "00000000000000000000000000000000";
// 2026-01-15 12:00:00 UTC, the manual clock's start.
inline constexpr std::int64_t kNowMs = 1768478400000;

// The n-th uid of a test: 32 lower-case hex digits.
inline std::string uidOf(int n) {
  // Room for 32 digits and the closing zero. The padding keeps text order equal to number order
  // for n >= 0, which tests rely on when they select a range of uids: uidOf(9) sorts before
  // uidOf(10), which ends in "0a".
  char text[33];
  std::snprintf(text, sizeof text, "%032x", n);
  return text;
}

// Time as 13 decimal digits, counter as 4 hex digits, then the device: stampAt(200, 10, kDeviceA)
// starts "0000000000200-000a-aaaa". The fixed widths make stamps sort as text by time, then
// counter, then device. A counter above 0xffff would take a fifth digit and break that order.
inline std::string stampAt(std::int64_t wallMs, int counter, const std::string& device) {
  char text[32];
  std::snprintf(text, sizeof text, "%013lld-%04x-", static_cast<long long>(wallMs), counter);
  return text + device;
}

// Records as another device pushes them.
struct Records {
  using Json = nlohmann::ordered_json;

  static SyncChange live(const std::string& entity, const std::string& uid, const std::string& hlc, Json payload) {
    return SyncChange{entity, uid, hlc, false, SyncChange::kSchemaVersion, std::move(payload)};
  }
  // A deletion carries no payload; its stamp alone says how new it is.
  static SyncChange deletion(const std::string& entity, const std::string& uid, const std::string& hlc) {
    return SyncChange{entity, uid, hlc, true, SyncChange::kSchemaVersion, std::nullopt};
  }
  // The payload is built by SyncPayloads from a row, so tests need not spell out its fields. Pages
  // share the sort key "a0" and differ only in what the caller passes.
  static Json pagePayload(const std::string& title, std::optional<std::string> parentUid = std::nullopt,
                          std::int64_t updatedAt = 1000) {
    PageRow row;
    row.kind = "page";
    row.title = title;
    row.parentUid = std::move(parentUid);
    row.sortKey = "a0";
    row.createdAt = 1000;
    row.updatedAt = updatedAt;
    return SyncPayloads::page(row);
  }
  static SyncChange page(const std::string& uid, const std::string& hlc, const std::string& title,
                         std::optional<std::string> parentUid = std::nullopt) {
    return live("page", uid, hlc, pagePayload(title, std::move(parentUid)));
  }
  // A block of one plain run of `text`.
  static Json blockPayload(const std::string& pageUid, const std::string& text, const std::string& sortKey = "a0",
                           std::optional<std::string> baseHlc = std::nullopt, std::int64_t updatedAt = 2000) {
    BlockRow row;
    row.pageUid = pageUid;
    row.sortKey = sortKey;
    row.type = "paragraph";
    // The run list and the plain text must describe the same words: for "hi" the text is
    // [{"t":"hi"}] and plain is "hi".
    row.text = Json::array({Json{{"t", text}}}).dump();
    row.props = "{}";
    row.plain = text;
    row.createdAt = 1000;
    row.updatedAt = updatedAt;
    row.baseHlc = std::move(baseHlc);
    return SyncPayloads::block(row);
  }
  static SyncChange block(const std::string& uid, const std::string& hlc, const std::string& pageUid,
                          const std::string& text, const std::string& sortKey = "a0",
                          std::optional<std::string> baseHlc = std::nullopt) {
    return live("block", uid, hlc, blockPayload(pageUid, text, sortKey, std::move(baseHlc)));
  }
};

class ApplyTest : public ::testing::Test {
 protected:
  // Runs fn as a database job and waits for its result, so a lambda may capture the caller's
  // locals by reference. What fn throws reaches the test.
  template <typename F>
  auto run(F fn) {
    return awaitTask(db->run(std::move(fn)));
  }
  static std::string conflictLabel(std::int64_t ms) { return "Version from Test Laptop at " + std::to_string(ms); }

  void SetUp() override {
    // Attached before the database opens, so that anything logged while opening is recorded too.
    DiagnosticLog::attachSink(log);
    // A fresh file each time, also when a test starts over inside itself.
    db = AppDatabase::openInBackground(temp / ("db" + std::to_string(++opened) + ".sqlite"));
    run([this](SqlSession& s) { store.ensureTables(s); });
    adapters.attach({&hlc, &outbox});
  }
  void TearDown() override {
    // The database closes while the log sink is still attached and the temporary folder still
    // exists.
    awaitTask(db->closeQuietly());
    DiagnosticLog::attachSink(nullptr);
  }

  // The whole list goes to applyPage in one job, and the result holds the outcomes in its order.
  PageApplyResult apply(std::vector<SyncChange> changes) {
    return run([this, changes = std::move(changes)](SqlSession& s) { return applier.applyPage(s, changes, outbox); });
  }
  ApplyOutcome applyOne(SyncChange change) { return apply({std::move(change)}).outcomes.at(0); }

  // The query must name its column n and return a row; at(0) throws on an empty result.
  std::int64_t count(const std::string& sql) {
    return run([sql](SqlSession& s) { return s.select(sql).at(0).integer("n"); });
  }
  // The query must name its column v. No row and a NULL value both give nullopt, so title() and
  // plain() read a missing record as nullopt.
  std::optional<std::string> text(const std::string& sql, const SqlArgs& args = {}) {
    return run([sql, args](SqlSession& s) -> std::optional<std::string> {
      const SqlRows rows = s.select(sql, args);
      if (rows.empty()) return std::nullopt;
      return rows.front().optionalText("v");
    });
  }
  std::optional<std::string> title(const std::string& uid) {
    return text("SELECT title AS v FROM pages WHERE uid = ?", {uid});
  }
  std::optional<std::string> plain(const std::string& uid) {
    return text("SELECT plain AS v FROM blocks WHERE uid = ?", {uid});
  }
  std::optional<std::string> tombstone(const std::string& entity, const std::string& uid) {
    return text("SELECT hlc AS v FROM sync_tombstones WHERE entity = ? AND uid = ?", {entity, uid});
  }
  bool inOutbox(const std::string& entity, const std::string& uid) {
    return run([=, this](SqlSession& s) { return store.outboxUids(s, entity).contains(uid); });
  }
  std::vector<std::string> syncCodes() { return log->codes("sync"); }
  // A page row written here, not through a record.
  void insertLocalPage(const std::string& uid, const std::string& stamp) {
    // This goes around the applier, which therefore does not learn that blocks parked for this
    // page could now be applied; a test that wants them applied calls markParkedDirty()
    // afterwards.
    run([=](SqlSession& s) {
      s.execute("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                "VALUES (?, 'page', 'local', 'a0', 1, 1, 1, ?)",
                {uid, stamp});
    });
  }

  // The database's own checks, the two full-text tables' and the links
  // table rebuilt from the blocks: what every apply must leave intact.
  void expectIntact(const std::string& where) {
    SCOPED_TRACE(where);
    run([](SqlSession& s) {
      EXPECT_EQ(s.select("PRAGMA integrity_check").at(0).text("integrity_check"), "ok");
      // These inserts add no row. FTS5 reads a value written to the column named after the table
      // as a command, and this one makes the statement fail if the index is damaged.
      s.execute("INSERT INTO search_words(search_words) VALUES('integrity-check')");
      s.execute("INSERT INTO search_grams(search_grams) VALUES('integrity-check')");
      // The left join keeps search rows without a partner in search_words, so the count is the
      // number of rows that full-text search could not find.
      EXPECT_EQ(s.select("SELECT count(*) AS n FROM search_rows r LEFT JOIN search_words w ON w.rowid = r.id "
                         "WHERE w.rowid IS NULL")
                    .at(0)
                    .integer("n"),
                0);
      // The links are worked out again from the stored blocks and compared with the table, which
      // shows both links left behind and links never written.
      std::vector<std::string> expected;
      std::vector<std::string> uids;
      for (const SqlRow& row : s.select("SELECT uid FROM blocks ORDER BY uid")) uids.push_back(row.text("uid"));
      for (const Block& block : BlockStore::blocksByUids(s, uids)) {
        for (const LinkRecord& link : LinkIndex::linksOfBlock(block)) {
          expected.push_back(link.sourceBlockUid + ">" + link.targetPageUid);
        }
      }
      std::vector<std::string> stored;
      for (const SqlRow& row : s.select("SELECT source_block_uid, target_page_uid FROM links")) {
        stored.push_back(row.text("source_block_uid") + ">" + row.text("target_page_uid"));
      }
      // Neither list has a dependable order, so both are sorted first. Duplicates stay in, so a
      // link stored twice fails the comparison as well.
      std::sort(expected.begin(), expected.end());
      std::sort(stored.begin(), stored.end());
      EXPECT_EQ(stored, expected);
      // Every block's search row sits under the page the block is on.
      EXPECT_EQ(s.select("SELECT count(*) AS n FROM blocks b JOIN search_rows r ON r.ref = 'b:' || b.uid "
                         "WHERE r.page_uid <> b.page_uid")
                    .at(0)
                    .integer("n"),
                0);
    });
  }

  // Members are built in this order and destroyed in reverse: the folder outlives the database
  // inside it, and the clock and store exist before the parts below that are built from them.
  TempFolder temp;
  // Raised before use, so the first file is db1.sqlite, a name the fault tests rely on to make its
  // writes fail.
  int opened = 0;
  ManualClock clock;
  std::shared_ptr<RecordingLogSink> log = std::make_shared<RecordingLogSink>();
  std::unique_ptr<AppDatabase> db;
  SyncStore store;
  HlcClock hlc{clock, std::string(kLocalDevice)};
  OutboxReader outbox{store, clock};
  SyncApplier adapters{clock, &ApplyTest::conflictLabel, std::make_unique<SettingsRecordAdapter>(store)};
  // Built from the parts above, so a test that makes a second applier with another clock still
  // shares the adapters, stamps and store with this one.
  RemoteApplier applier{adapters, hlc, store, clock};
};

}  // namespace vellumo::testing
