// The workspace's sync as the program runs it: a workspace over a real
// database file with the account signed in to the fake sync service on
// loopback. Its runner follows the session, sends what the workspace saves,
// ends before a replacement closes its database, and signs this computer
// out through the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include "account/account_services.h"
#include "account/account_session.h"
#include "account/secure_session_store.h"
#include "account/session_record.h"
#include "account/sign_out_flow.h"
#include <QtCore/QCryptographicHash>

#include "attachments/attachment_availability.h"
#include "attachments/attachment_files.h"
#include "attachments/attachment_locations.h"
#include "log/app_folders.h"
#include "platform/device_info.h"
#include "platform/secure_storage.h"
#include "settings/settings_store.h"
#include "startup/database_bound_services.h"
#include "startup/workspace.h"
#include "store/engine/app_database.h"
#include "store/pages/create_page.h"
#include "store/sqlite_cli.h"
#include "store/write/save_blocks.h"
#include "paragraph_changes.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/fake_sync_service.h"
#include "support/fake_url_opener.h"
#include "support/manual_time.h"
#include "support/memory_keychain.h"
#include "support/recording_log_sink.h"
#include "support/spin_until.h"
#include "support/temp_folder.h"
#include "store/sync/device_id.h"
#include "sync/engine/sync_runner.h"
#include "store/sync/sync_engine.h"
#include "store/engine/sql_session.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;
using testing::awaitTask;
using testing::cliScalar;
using testing::spinUntil;

// Drives sync end to end over a real database file, a fake HTTP service and a keychain in memory.
// A session written into the keychain is restored into the account, the workspace's runner follows
// it, and saved changes pass through the outbox to the service, whose log shows what arrived. Time
// is moved by hand, so a debounce fires when a test advances the timers, while spinUntil waits for
// work that really runs in the background. Workspaces are built from the shared platform, so an
// account put there reaches the next one built. Sync must end before its database closes.
constexpr const char* kSyncDevice = "0123456789abcdef0123456789abcdef";
constexpr const char* kSyncToken = "access-1";

class SyncTestDevice final : public DeviceInfo {
 public:
  std::string computerName() override { return "Desk"; }
  std::string hostName() override { return "desk"; }
};

class WorkspaceSyncTest : public ::testing::Test {
 protected:
  // The keychain holds the device id before the services are built, and the token is registered
  // for that same id, so the service knows the device behind the requests. CurrentWorkspace comes
  // after the platform has been filled in.
  void SetUp() override {
    keychain->values[DeviceId::kStorageKey] = kSyncDevice;
    service.addToken(kSyncToken, "user-a", kSyncDevice);
    account = std::make_shared<AccountServices>(config(), AccountServices::Borrowed{*storage, device, opener, *clock, timers});
    auto folders = std::make_shared<AppFolders>(temp.path());
    platform = Workspace::Platform{folders, clock, storage, std::make_shared<AttachmentLocations>(*folders)};
    platform.account = account;
    platform.timers = &timers;
    platform.preferences = preferences;
    platform.settings = std::make_shared<SettingsStore>(*preferences);
    platform.arrivals = std::make_shared<AttachmentArrivals>();
    platform.conflictLabel = [](std::int64_t) { return std::string("Version from Desk"); };
    // The factory reads `platform` through `this` at each build, so an account put there later is
    // the one the next workspace gets.
    current = std::make_shared<CurrentWorkspace>(
        [this] { return std::make_shared<Workspace>(AppDatabase::openInBackground(file()), platform); });
    bound = std::make_unique<DatabaseBoundServices>(locator, current);
  }
  // The order matters: sync stops and the session settles while the database is still open, the
  // bound services go next, and the close comes last.
  void TearDown() override {
    awaitTask(current->get()->stopSync());
    awaitTask(account->session().settled());
    bound.reset();
    awaitTask(current->get()->database().closeQuietly());
  }

  fs::path file() { return temp / AppDatabase::kFileName; }
  // The session a sign-in left in the keychain, read back by `into` as at
  // start (a session restores once).
  void signedIn(AccountServices& into) {
    SessionRecord record;
    record.accessToken = kSyncToken;
    record.accessExpiresAt = clock->now() + std::chrono::hours(1);
    record.refreshToken = "refresh-1";
    record.user = {"user-a", "Ada", "ada@example.com"};
    record.provider = "google";
    // The record is put where the session store looks, so restore() picks it up and no sign-in in
    // a browser is needed.
    keychain->values[SecureSessionStore::kStorageKey] = record.toStoredText();
    awaitTask(into.session().restore());
  }
  // The account of the workspaces built from now on, signed in.
  void freshAccountSignedIn() {
    account = std::make_shared<AccountServices>(config(), AccountServices::Borrowed{*storage, device, opener, *clock, timers});
    platform.account = account;
    signedIn(*account);
  }
  AccountConfig config() {
    AccountConfig made = AccountConfig::fromBuild(temp.path());
    made.serviceUrl = service.baseUrl();
    return made;
  }
  // Leaves two traces of a clear cut short: the mark in sync_meta and a preference still to be
  // removed. The mark is written in a database job that is awaited, so it is stored when the call
  // returns.
  void markClearPending(Workspace& workspace) {
    awaitTask(workspace.database().run([store = &workspace.syncEngine().store()](SqlSession& s) {
      store->setMeta(s, "clear_pending", "1");
    }));
    preferences->values["recent_searches"] = "[]";
  }
  std::size_t syncRequests() const {
    return static_cast<std::size_t>(std::count_if(service.requests.begin(), service.requests.end(),
                                                  [](const auto& r) { return r.path.startsWith("/v1/sync/"); }));
  }
  // A start that ends in a finished first sync.
  SyncRunner& startedAndSynced(Workspace& workspace) {
    awaitTask(workspace.startSync());
    SyncRunner& runner = workspace.syncRunner();
    // The start alone does not tell that the first cycle is over, so the wait asks for an idle
    // state, a sync time and no running cycle together. It is an EXPECT because a failed ASSERT
    // returns no value, and this function must return a reference.
    EXPECT_TRUE(spinUntil([&] {
      return runner.status().state == SyncState::idle && runner.status().lastSyncAt && !runner.cycleRunning();
    }));
    return runner;
  }
  Page makePage(Workspace& workspace, const std::string& title) {
    CreatePage create(workspace.pages(), workspace.unitOfWork());
    return awaitTask(create.call(std::nullopt, title));
  }
  static BlockChanges paragraph(const Page& page, const std::string& uid, const std::string& text) {
    return testing::paragraphChanges(page, uid, text);
  }
  // Whether the service holds a record of `uid` whose payload mentions `text`.
  bool serviceHolds(const std::string& uid, const std::string& text = "") {
    const auto& log = service.log("vellumo");
    return std::any_of(log.begin(), log.end(), [&](const testing::FakeSyncService::Stored& stored) {
      // An empty text is found at position 0 of any payload, so then only the uid decides. The
      // search runs over the JSON as text, where a quote would be escaped.
      return stored.change.value("uid", "") == uid && stored.change.dump().find(text) != std::string::npos;
    });
  }
  std::string meta(const std::string& key) {
    return cliScalar(file(), "SELECT coalesce((SELECT value FROM sync_meta WHERE key = '" + key + "'), '<none>')");
  }

  testing::LogCapture logs;
  testing::FakeSyncService service;
  testing::TempFolder temp;
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  // Declared after the clock it refers to. Members are destroyed in reverse order, so the clock,
  // timers, storage, device and opener are declared ahead of the account that borrows them.
  testing::ManualTimerSource timers{*clock};
  // A plain pointer for the tests to reach into. Ownership passes to the unique_ptr given to
  // storage, so it must not be deleted here and is valid only as long as storage keeps it.
  testing::MemoryKeychain* keychain = new testing::MemoryKeychain();
  std::shared_ptr<SecureStorage> storage =
      std::make_shared<SecureStorage>(std::unique_ptr<KeychainBackend>(keychain), temp.path(), timers);
  SyncTestDevice device;
  testing::FakeUrlOpener opener;
  std::shared_ptr<testing::FakePreferenceStore> preferences = std::make_shared<testing::FakePreferenceStore>();
  std::shared_ptr<AccountServices> account;
  Workspace::Platform platform;
  ServiceLocator locator;
  std::shared_ptr<CurrentWorkspace> current;
  std::unique_ptr<DatabaseBoundServices> bound;
};

TEST_F(WorkspaceSyncTest, TheRunnerFollowsTheSessionAndSendsWhatTheWorkspaceSaves) {
  signedIn(*account);
  Workspace& workspace = *current->get();
  SyncRunner& runner = startedAndSynced(workspace);
  EXPECT_EQ(meta("owner_user_id"), "user-a");
  EXPECT_EQ(meta("hlc_device"), kSyncDevice);

  const Page page = makePage(workspace, "Harbour notes");
  awaitTask(workspace.saveBlocks().call(paragraph(page, "b1", "the spring tide table")));
  // A saved block waits for the outbox timer, then goes out.
  ASSERT_TRUE(spinUntil([&] { return runner.debounceScheduled(); }));
  // Manual time stands still, so the timer cannot fire before this check; the block goes out only
  // after the advance.
  EXPECT_FALSE(serviceHolds("b1"));
  timers.advance(SyncRunner::kOutboxDebounce);
  ASSERT_TRUE(spinUntil([&] { return serviceHolds("b1", "the spring tide table") && serviceHolds(page.uid); }));
  // The service can hold the records before the runner has cleared its outbox, so the pending
  // count is awaited as well.
  ASSERT_TRUE(spinUntil([&] { return runner.status().state == SyncState::idle && runner.status().pending == 0; }));
  EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM sync_outbox"), "0");
}

TEST_F(WorkspaceSyncTest, AnAttachmentFileThatIsNotHereComesFromTheAccountsBlobStorage) {
  const QByteArray content("the bytes another computer uploaded");
  const std::string sha =
      QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex().toStdString();
  service.blobs["blob-1"] = content;
  Workspace& workspace = *current->get();
  const Page page = makePage(workspace, "With a picture");
  // The row names an uploaded blob, but no file of that hash is on the disk; ensureLocal has to
  // bridge the two.
  awaitTask(workspace.database().run([uid = page.uid, sha, size = std::int64_t(content.size())](SqlSession& s) {
    s.execute("INSERT INTO attachments (uid, page_uid, block_uid, sha256, ext, original_name, mime, size, created_at, "
              "hlc, blob_id) VALUES ('a-1', ?, NULL, ?, 'bin', 'x.bin', 'application/octet-stream', ?, 1, 'h', "
              "'blob-1')",
              {uid, sha, size});
  }));
  const fs::path file = temp / AttachmentFiles::kFolder / (sha + ".bin");

  // Signed out, nothing can fetch it: the file is missing here.
  EXPECT_EQ(awaitTask(workspace.attachmentAvailability().ensureLocal("a-1")), AttachmentFileStatus::missing);
  EXPECT_FALSE(fs::exists(file));

  signedIn(*account);
  awaitTask(workspace.startSync());
  EXPECT_EQ(awaitTask(workspace.attachmentAvailability().ensureLocal("a-1")), AttachmentFileStatus::ready);
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), static_cast<std::uintmax_t>(content.size()));
}

TEST_F(WorkspaceSyncTest, AReplacementWaitsForTheOldRunnerBeforeItClosesTheOldDatabase) {
  signedIn(*account);
  // Held here so that oldRunner stays valid after the replacement, when `current` hands out
  // another workspace.
  std::shared_ptr<Workspace> old = current->get();
  SyncRunner& oldRunner = startedAndSynced(*old);
  std::vector<SyncStatus> oldStatuses;
  Subscription recording = oldRunner.listen([&](const SyncStatus& status) { oldStatuses.push_back(status); });

  // A cycle is under way when the replacement starts: its pull answers late.
  const nlohmann::json nothingNew = {{"changes", nlohmann::json::array()},
                                     {"next_cursor", service.currentSeq("vellumo")},
                                     {"has_more", false},
                                     {"max_schema_version", 1}};
  auto late = testing::ScriptedHttpServer::Answer::json(200, nothingNew);
  // A real delay, not manual time: it leaves 400 ms in which the replacement can start while the
  // pull is unanswered.
  late.delay = std::chrono::milliseconds(400);
  service.script("GET", "/v1/sync/vellumo/pull", late);
  oldRunner.wake();
  ASSERT_TRUE(spinUntil([&] { return oldRunner.cycleRunning(); }));

  // Must not return until the cycle above has ended. A database closed under it would show up
  // below as an error status or a DatabaseClosed log entry.
  awaitTask(bound->reinitialise(DatabaseBoundServices::Reason::migrationRetry));

  // The cycle ended over the open database, and the old runner is off.
  EXPECT_FALSE(oldRunner.cycleRunning());
  EXPECT_FALSE(oldRunner.started());
  ASSERT_FALSE(oldStatuses.empty());
  EXPECT_EQ(oldStatuses.back().state, SyncState::off);
  for (const SyncStatus& status : oldStatuses) {
    EXPECT_FALSE(status.error.has_value()) << "the old runner failed: " << status.error->kind << " "
                                           << status.error->message.value_or("");
  }

  // The new workspace syncs over its own database: what it saves goes out,
  // and the old runner hears none of it.
  std::shared_ptr<Workspace> next = current->get();
  // `old` is still alive, so the new workspace cannot have reused its address.
  ASSERT_NE(next, old);
  SyncRunner& runner = startedAndSynced(*next);
  const Page page = makePage(*next, "After the swap");
  awaitTask(next->saveBlocks().call(paragraph(page, "b2", "written after the swap")));
  timers.advance(SyncRunner::kOutboxDebounce);
  ASSERT_TRUE(spinUntil([&] { return serviceHolds("b2", "written after the swap"); }));

  // Signed out: the new runner follows, the old one stays as it was.
  const std::size_t oldCount = oldStatuses.size();
  awaitTask(account->session().signOutRemote());
  ASSERT_TRUE(spinUntil([&] { return runner.status().state == SyncState::signedOut; }));
  // Gives a timer left behind by the old runner the chance to fire; the count of its statuses must
  // not change.
  timers.advance(std::chrono::minutes(2));
  EXPECT_EQ(oldStatuses.size(), oldCount);
  const auto entries = logs.entries();
  EXPECT_TRUE(std::none_of(entries.begin(), entries.end(), [](const std::string& e) {
    return e.find("DatabaseClosed") != std::string::npos || e.find("session_failed") != std::string::npos;
  })) << entries.size() << " log entries, one of them from the old database";
  recording.reset();
}

TEST_F(WorkspaceSyncTest, SignOutPushesFirstAndIsHeldOnlyByWhatCouldNotBeSent) {
  struct Case {
    const char* name;
    // The push refused by the service (a server error).
    bool pushRefused;
    bool discard;
    SignOutStatus status;
    bool cleared;
  };
  const Case cases[] = {
      {"unsent, the push refused", true, false, SignOutStatus::unsentChanges, false},
      {"unsent, discarded", true, true, SignOutStatus::signedOut, true},
      {"sent by the push first", false, false, SignOutStatus::signedOut, true},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case on a fresh workspace of a fresh sign-in.
    freshAccountSignedIn();
    // From the second case on, the workspace must be rebuilt to pick up the account just made.
    if (round > 0) awaitTask(bound->reinitialise(DatabaseBoundServices::Reason::workspaceSwap));
    std::shared_ptr<Workspace> workspace = current->get();
    SyncRunner& runner = startedAndSynced(*workspace);
    const Page page = makePage(*workspace, "Page " + std::to_string(round));
    // The number is raised here, after the title has used it, so a page and its block share it:
    // "Page 0" goes with "typed-0".
    const std::string typed = "typed-" + std::to_string(round++);
    // The flow saves the open editors first: what is saved then counts.
    SavingSignOutFlow flow(runner, [&, page, typed]() -> QCoro::Task<void> {
      // Called from within signOut, so the typed block is saved only then and must still be
      // counted or pushed.
      auto saving = workspace->saveBlocks().call(paragraph(page, typed, "just typed"));
      co_await std::move(saving);
    });
    // The push the sign-out tries first, and the one before the last
    // sign-out of a blocked case.
    const int refusals = !c.pushRefused ? 0 : c.status == SignOutStatus::unsentChanges ? 2 : 1;
    // The first case gets 2 refusals, for the blocked sign-out and the discarding one at the end
    // of the loop; the second gets 1 and the third 0. A refusal left over could hit a push of the
    // next case.
    for (int i = 0; i < refusals; ++i) {
      service.script("POST", "/v1/sync/vellumo/push",
                     testing::ScriptedHttpServer::Answer::error(503, "unavailable", "unavailable"));
    }

    const SignOutResult result = awaitTask(flow.signOut(c.discard));

    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.cleared, c.cleared);
    EXPECT_EQ(account->session().currentSession().has_value(), !c.cleared);
    EXPECT_EQ(serviceHolds(typed), !c.pushRefused);
    if (c.status == SignOutStatus::unsentChanges) {
      // The page was made after the first sync and no timer has been advanced since, so it still
      // waits: one page and one block make at least 2.
      EXPECT_GE(result.unsent, 2) << "the page and the block just typed";
      EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM blocks WHERE uid = '" + typed + "'"), "1");
      EXPECT_EQ(meta("owner_user_id"), "user-a");
    } else {
      EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM pages"), "0");
      EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM sync_outbox"), "0");
      EXPECT_EQ(meta("owner_user_id"), "<none>");
      EXPECT_EQ(runner.status().state, SyncState::signedOut);
    }
    // Only the blocked case is still signed in here. It signs out with discard, so the next case
    // does not inherit its unsent changes.
    if (account->session().currentSession()) {
      EXPECT_EQ(awaitTask(flow.signOut(true)).status, SignOutStatus::signedOut);
    }
  }
}

TEST_F(WorkspaceSyncTest, OldTombstonesGoAtStartAndAfterEveryCycleBeforeTheUploads) {
  Workspace& workspace = *current->get();
  const auto tombstone = [&](const std::string& uid, std::chrono::hours age) {
    // The time is stored as the clock's raw tick count, reckoned back from the manual now by
    // `age`.
    awaitTask(workspace.database().run([uid, at = (clock->now() - age).time_since_epoch().count()](SqlSession& s) {
      s.execute("INSERT INTO sync_tombstones (entity, uid, hlc, deleted_at) VALUES ('page', ?, 'h', ?)", {uid, at});
    }));
  };
  const auto tombstoneLeft = [&](const std::string& uid) {
    return cliScalar(file(), "SELECT count(*) FROM sync_tombstones WHERE uid = '" + uid + "'") == "1";
  };
  // 91 * 24 gives 2184 hours. The test shows that a tombstone of this age goes and one of 24 hours
  // stays, not where between them the limit lies.
  const std::chrono::hours days91(91 * 24);
  awaitTask(workspace.database().run([store = &workspace.syncEngine().store()](SqlSession& s) {
    store->setMeta(s, "owner_user_id", "user-a");
  }));
  tombstone("old-at-start", days91);
  tombstone("recent", std::chrono::hours(24));

  // Signed out, no cycle runs: the start itself weighs them.
  awaitTask(workspace.startSync());
  EXPECT_EQ(workspace.syncRunner().status().state, SyncState::signedOut);
  EXPECT_FALSE(tombstoneLeft("old-at-start"));
  EXPECT_TRUE(tombstoneLeft("recent"));

  // A marker that is old by now, and a file that waits for its upload.
  tombstone("old-after-cycle", days91);
  const QByteArray content("a picture taken on this computer");
  const std::string sha = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex().toStdString();
  fs::create_directories(temp / AttachmentFiles::kFolder);
  {
    // The enclosing block closes the stream, so the bytes are in the file before the upload reads
    // them.
    std::ofstream out(temp / AttachmentFiles::kFolder / (sha + ".bin"), std::ios::binary);
    out.write(content.constData(), content.size());
  }
  const Page page = makePage(workspace, "With a picture");
  // blob_id is NULL because the file has not been uploaded; the wait further down takes a value
  // there as the end of the upload.
  awaitTask(workspace.database().run([uid = page.uid, sha, size = std::int64_t(content.size())](SqlSession& s) {
    s.execute("INSERT INTO attachments (uid, page_uid, block_uid, sha256, ext, original_name, mime, size, created_at, "
              "hlc, blob_id) VALUES ('a-up', ?, NULL, ?, 'bin', 'x.bin', 'application/octet-stream', ?, 1, 'h', NULL)",
              {uid, sha, size});
  }));
  std::optional<bool> leftAtUpload;
  service.onRequest = [&](const testing::ScriptedHttpServer::Request& request) {
    // Only the first blob request is recorded, at the moment it arrives, so the value tells
    // whether the purge had run before the upload began.
    if (request.method == "POST" && request.path.startsWith("/v1/blobs/") && !leftAtUpload) {
      leftAtUpload = tombstoneLeft("old-after-cycle");
    }
  };

  // No second startSync is needed: the runner is already on, and the sign-in alone sets off the
  // cycle.
  signedIn(*account);
  ASSERT_TRUE(spinUntil([&] {
    return cliScalar(file(), "SELECT count(*) FROM attachments WHERE uid = 'a-up' AND blob_id IS NOT NULL") == "1";
  }));
  // The hook refers to locals of this test, so it is taken off before they go out of scope.
  service.onRequest = nullptr;
  ASSERT_TRUE(leftAtUpload.has_value()) << "the file went up";
  EXPECT_FALSE(*leftAtUpload) << "the purge runs before the uploads";
  EXPECT_FALSE(tombstoneLeft("old-after-cycle"));
  EXPECT_TRUE(tombstoneLeft("recent"));
}

TEST_F(WorkspaceSyncTest, AnInterruptedClearIsFinishedAtStartSignedOutAndAtTheNextSignIn) {
  Workspace& workspace = *current->get();
  awaitTask(workspace.syncEngine().start());
  makePage(workspace, "Left behind");
  markClearPending(workspace);

  // Nobody is signed in at start: the clear goes on all the same.
  awaitTask(workspace.startSync());
  // The mark is awaited first; once it is gone, the pages and the preference must be gone too.
  ASSERT_TRUE(spinUntil([&] { return meta("clear_pending") == "<none>"; }));
  EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM pages"), "0");
  EXPECT_FALSE(preferences->values.contains("recent_searches"));
  EXPECT_EQ(workspace.syncRunner().status().state, SyncState::signedOut);

  // Left again by a clear cut short: the sign-in finishes it before
  // anything is synced.
  makePage(workspace, "Left behind again");
  markClearPending(workspace);
  signedIn(*account);
  // Both conditions are awaited together, as the mark alone could be gone before the sync has set
  // the owner.
  ASSERT_TRUE(spinUntil([&] { return meta("clear_pending") == "<none>" && meta("owner_user_id") == "user-a"; }));
  EXPECT_EQ(cliScalar(file(), "SELECT count(*) FROM pages"), "0");
  EXPECT_FALSE(preferences->values.contains("recent_searches"));
  EXPECT_TRUE(spinUntil([&] { return workspace.syncRunner().status().state == SyncState::idle; }));
}

}  // namespace
}  // namespace vellumo
