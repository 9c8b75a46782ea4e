// SyncClient: one computer of an engine test: its own database file, its
// own device id in a keychain kept in memory, the engine that stamps its
// writes, the sync requests to the fake service over loopback with a token
// of its own, the runner, signed in as a scripted account, and the upkeep
// around it (the tombstone purge, the steps after remote changes).
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/account_api_client.h"
#include "model/blocks/block.h"
#include "platform/secure_storage.h"
#include "scripted_credentials.h"
#include "settings/settings_store.h"
#include "startup/account_sync_controller.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "store/engine/sql_value.h"
#include "store/pages/page_repository.h"
#include "store/write/block_store.h"
#include "store/write/store_context.h"
#include "store/write/sync_change_sink.h"
#include "store/write/sync_local_store.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/fake_sync_service.h"
#include "support/manual_time.h"
#include "support/temp_folder.h"
#include "support/memory_keychain.h"
#include "support/spin_until.h"
#include "sync/apply/settings_record_adapter.h"
#include "sync/apply/sync_applier.h"
#include "store/sync/device_id.h"
#include "sync/engine/sync_account.h"
#include "sync/engine/sync_runner.h"
#include "sync/engine/sync_settings_bridge.h"
#include "store/sync/local_data_reset.h"
#include "store/sync/sync_engine.h"
#include "sync/wire/sync_api.h"

namespace vellumo::testing {

// The account session of a test: the credentials' signed-in state, with a
// word to the engine at each change.
class ScriptedAccount final : public SyncAccount {
 public:
  explicit ScriptedAccount(ScriptedCredentials& credentials) : credentials_(credentials) {}
  ScriptedAccount(const ScriptedAccount&) = delete;
  ScriptedAccount& operator=(const ScriptedAccount&) = delete;

  std::optional<std::string> currentUserId() const override { return credentials_.currentUserId(); }
  Subscription watchUser(UserListener listener) override {
    listener_ = std::move(listener);
    return Subscription([this] { listener_ = nullptr; });
  }
  QCoro::Task<void> signOutRemote() override {
    ++remoteSignOuts;
    if (signOutFailure) throw std::runtime_error(*signOutFailure);
    set(std::nullopt);
    co_return;
  }
  void set(std::optional<std::string> userId) {
    credentials_.signedIn = userId.has_value();
    if (userId) credentials_.userId = *userId;
    if (listener_) listener_(userId);
  }

  int remoteSignOuts = 0;
  std::optional<std::string> signOutFailure;

 private:
  ScriptedCredentials& credentials_;
  UserListener listener_;
};

inline std::unique_ptr<KeychainBackend> keychainWithDevice(const std::string& device) {
  auto keychain = std::make_unique<MemoryKeychain>();
  keychain->values[DeviceId::kStorageKey] = device;
  return keychain;
}

inline Block textBlock(const std::string& uid, const std::string& pageUid, const std::string& sortKey,
                       const std::string& text) {
  Block block;
  block.uid = uid;
  block.pageUid = pageUid;
  block.sortKey = sortKey;
  block.type = "paragraph";
  block.text = BlockText::decodeStored(R"([{"t":")" + text + R"("}])");
  return block;
}

struct SyncClient {
  SyncClient(FakeSyncService& service, const std::filesystem::path& folder, const Clock& time, TimerSource& timerSource,
             const std::string& device, const std::string& token, const std::string& user = "user-1",
             const QString& baseUrl = {})
      : SyncClient(baseUrl.isEmpty() ? service.baseUrl() : baseUrl, folder, time, timerSource, device, token, user) {
    service.addToken(token, user, device);
  }
  // A computer of its own process: the service, elsewhere, knows the token.
  SyncClient(const QString& baseUrl, const std::filesystem::path& folder, const Clock& time, TimerSource& timerSource,
             const std::string& device, const std::string& token, const std::string& user)
      : home(made(folder)),
        clock(time),
        timers(timerSource),
        deviceId(device),
        db(AppDatabase::openInBackground(folder / "db.sqlite")),
        storage(keychainWithDevice(device), folder / "support", timers),
        engine(*db, clock, storage),
        context(*db, engine.sink(), clock),
        stamps(engine.sink()),
        pages(context, stamps, clock),
        blocks(context),
        client(baseUrl + "/", timers),
        credentials{token},
        api(client, credentials),
        adapters(clock, [](std::int64_t) { return std::string("Version from the other computer"); },
                 std::make_unique<SettingsRecordAdapter>(engine.store())),
        settings(prefs),
        bridge(settings, *static_cast<SettingsRecordAdapter*>(adapters.find("settings")), *db),
        reset(*db, prefs, folder / "attachments", folder / "thumbs"),
        account(credentials),
        local(*db, clock),
        upkeep(AccountSyncController::Parts{*db, engine.store(), local, pages, clock, timers}),
        runner(SyncRunner::Parts{*db, engine, adapters, api, account, reset, clock, timers, &bridge,
                                 [this](const ApplyEffects& effects) {
                                   if (effects.dataChanged) upkeep.onDataChanged();
                                 },
                                 [this] { return upkeep.purgeTombstones(); }}) {
    credentials.userId = user;
    credentials.signedIn = false;
  }
  ~SyncClient() { close(); }

  // Stops the runner and the upkeep and closes the file, as the program
  // does when it quits; what was under way meanwhile (a remote value that
  // won, written to the preferences) lands first. Once is enough.
  void close() {
    if (closed_) return;
    closed_ = true;
    awaitTask(runner.stop());
    awaitTask(upkeep.stop());
    awaitTask(db->closeQuietly());
  }

  void startSignedIn(const std::string& user = "user-1") {
    credentials.userId = user;
    credentials.signedIn = true;
    awaitTask(runner.start());
  }
  // Cycles started: the times the state became syncing.
  int cycles() const {
    int started = 0;
    for (std::size_t i = 0; i < states.size(); ++i) {
      if (states[i] == SyncState::syncing && (i == 0 || states[i - 1] != SyncState::syncing)) ++started;
    }
    return started;
  }
  // Until no cycle runs and none is about to start (a follow-up starts
  // from the event loop once its cycle has ended).
  void waitIdle() {
    int quiet = 0;
    ASSERT_TRUE(spinUntil([&] {
      quiet = runner.cycleRunning() ? 0 : quiet + 1;
      return quiet >= 5;
    }));
  }

  // A cycle that starts after this call, and the events it queued.
  void sync() {
    awaitTask(runner.requestCycle());
    waitIdle();
  }

  template <typename F>
  auto run(F fn) {
    return awaitTask(db->run(std::move(fn)));
  }
  std::optional<std::string> meta(const std::string& key) {
    return run([store = &engine.store(), key](SqlSession& s) { return store->getMeta(s, key); });
  }
  void setMeta(const std::string& key, const std::optional<std::string>& value) {
    run([store = &engine.store(), key, value](SqlSession& s) { store->setMeta(s, key, value); });
  }
  std::int64_t outboxCount() {
    return run([store = &engine.store()](SqlSession& s) { return store->outboxCount(s); });
  }

  // Each write is one transaction, as the program's are: the row and its
  // outbox entry commit together, or neither does when the computer is
  // killed halfway.
  std::string createPage(const std::string& title, std::optional<std::string> parent = std::nullopt) {
    return run([pages = &pages, title, parent](SqlSession& s) {
      return s.transaction(
          [&](SqlSession& t) { return pages->create(t, NewPage{.title = title, .parentUid = parent}).uid; });
    });
  }
  // The page as `change` leaves it, saved (stamped and queued).
  template <typename F>
  void changePage(const std::string& uid, F change) {
    run([pages = &pages, uid, change](SqlSession& s) {
      s.transaction([&](SqlSession& t) {
        Page page = *pages->byUid(t, uid);
        change(t, page);
        pages->save(t, page);
      });
    });
  }
  void renamePage(const std::string& uid, const std::string& title) {
    changePage(uid, [title](SqlSession&, Page& page) { page.title = title; });
  }
  // Stamped and dated as an editor save does it.
  void writeBlock(Block block) {
    const Block::Time now = std::chrono::time_point_cast<std::chrono::milliseconds>(clock.now());
    block.createdAt = now;
    block.updatedAt = now;
    block.hlc = stamps.nextStamp();
    run([blocks = &blocks, block](SqlSession& s) { s.transaction([&](SqlSession& t) { blocks->upsertBlocks(t, {block}, {}); }); });
  }
  void deleteBlock(const std::string& uid) {
    run([blocks = &blocks, uid](SqlSession& s) { s.transaction([&](SqlSession& t) { blocks->deleteBlocks(t, {uid}); }); });
  }
  std::int64_t count(const std::string& sql) {
    return run([sql](SqlSession& s) { return sqlToInteger(s.select(sql).at(0).at(0)); });
  }

  // The synced rows, in a stable order, without what only this computer
  // keeps (edit flags, base stamps, visits).
  std::vector<std::string> contents() {
    return run([](SqlSession& s) {
      std::vector<std::string> lines;
      const auto add = [&](const char* sql) {
        for (const SqlRow& row : s.select(sql)) {
          std::string line;
          for (const char* column : {"a", "b", "c", "d"}) line += row.optionalText(column).value_or("<null>") + "|";
          lines.push_back(std::move(line));
        }
      };
      add("SELECT 'page:' || uid AS a, parent_uid AS b, title AS c, hlc AS d FROM pages ORDER BY uid");
      add("SELECT 'block:' || uid AS a, page_uid AS b, text || props AS c, hlc AS d FROM blocks ORDER BY uid");
      // A deletion of a record never seen here waits parked instead of as a
      // tombstone: both say the record is gone.
      add("SELECT 'gone:' || entity || ':' || uid AS a, '' AS b, '' AS c, '' AS d FROM (SELECT entity, uid FROM "
          "sync_tombstones UNION SELECT entity, uid FROM sync_parked WHERE payload IS NULL) ORDER BY a");
      return lines;
    });
  }

  static std::filesystem::path made(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    return folder;
  }

  std::filesystem::path home;
  const Clock& clock;
  TimerSource& timers;
  std::string deviceId;
  std::unique_ptr<AppDatabase> db;
  SecureStorage storage;
  SyncEngine engine;
  StoreContext context;
  HlcSource stamps;
  PageRepository pages;
  BlockStore blocks;
  AccountApiClient client;
  ScriptedCredentials credentials;
  SyncApi api;
  SyncApplier adapters;
  FakePreferenceStore prefs;
  SettingsStore settings;
  SyncSettingsBridge bridge;
  LocalDataReset reset;
  ScriptedAccount account;
  // The purge after each cycle and the steps after remote changes, as the
  // program runs them.
  SyncLocalStore local;
  AccountSyncController upkeep;
  SyncRunner runner;
  // Every state the runner published, in order.
  std::vector<SyncState> states;
  Subscription recording = runner.listen([this](const SyncStatus& status) { states.push_back(status.state); });

 private:
  bool closed_ = false;
};

// What every engine test stands on: the fake service on loopback, a
// folder for the computers' files and time that moves when told.
class SyncWorld {
 protected:
  FakeSyncService service;
  TempFolder temp;
  ManualClock clock;
  ManualTimerSource timers{clock};
};

}  // namespace vellumo::testing
