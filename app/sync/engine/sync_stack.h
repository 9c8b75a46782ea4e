// SyncStack: the sync engine of one open database with everything it needs
// built in order: the sync requests over the account client, the record
// adapters of every synced entity (and of the synced settings), the
// clearing of local data, the runner itself and, where attachments are
// shown, the transfer of their files after each cycle.
//
// The composition root builds one per open database, after the SyncEngine
// that stamps its writes, and calls runner().start() once the database is
// ready; the workspace swap stops it and builds a new one.
//
// UI thread only. Borrows every input, which must outlive the stack.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include <QCoroTask>

#include "sync/apply/record_adapter.h"
#include "sync/apply/sync_entity_adapter.h"

namespace vellumo {

class AccountApiClient;
class AccountSession;
class AppDatabase;
class AttachmentArrivals;
class AttachmentAvailability;
class AttachmentBlobSync;
class AttachmentLocations;
class BlobClient;
class Clock;
class LocalDataReset;
class PreferenceStore;
class SessionCredentials;
class SettingsStore;
class SyncAccount;
class SyncApi;
class SyncApplier;
class SyncCredentials;
class SyncEngine;
class SyncRunner;
class SyncSettingsBridge;
class TimerSource;

struct SyncStackInputs {
  AppDatabase& database;
  SyncEngine& engine;
  AccountSession& session;
  // The account service client the sync requests go through.
  AccountApiClient& client;
  const Clock& clock;
  TimerSource& timers;
  PreferenceStore& preferences;
  std::filesystem::path attachmentsFolder;
  std::filesystem::path thumbsFolder;
  // Names a conflict copy of a block (ConflictLabel::function).
  SyncEntityAdapter::Label conflictLabel;
  // None where settings do not sync.
  SettingsStore* settings = nullptr;
  // Where attachment files are uploaded after each cycle; all three or none.
  AttachmentLocations* locations = nullptr;
  AttachmentAvailability* availability = nullptr;
  AttachmentArrivals* arrivals = nullptr;
  // After every applied batch of remote records (editors, screens).
  std::function<void(const ApplyEffects&)> applied;
  // The first step after every successful cycle, before the attachment
  // uploads (the tombstone purge); none: nothing.
  std::function<QCoro::Task<void>()> afterSync;
};

class SyncStack {
 public:
  explicit SyncStack(SyncStackInputs inputs);
  ~SyncStack();
  SyncStack(const SyncStack&) = delete;
  SyncStack& operator=(const SyncStack&) = delete;

  SyncRunner& runner() { return *runner_; }
  SyncApi& api() { return *api_; }
  BlobClient& blobs() { return *blobs_; }
  // The signed-in session as the blob transfers see it.
  const SyncCredentials& credentials() const;
  // None unless the attachment inputs were given.
  AttachmentBlobSync* attachmentSync() { return attachmentSync_.get(); }

 private:
  std::unique_ptr<SessionCredentials> credentials_;
  std::unique_ptr<SyncApi> api_;
  std::unique_ptr<BlobClient> blobs_;
  std::unique_ptr<SyncApplier> adapters_;
  std::unique_ptr<SyncSettingsBridge> settings_;
  std::unique_ptr<LocalDataReset> reset_;
  std::unique_ptr<SyncAccount> account_;
  std::unique_ptr<AttachmentBlobSync> attachmentSync_;
  std::unique_ptr<SyncRunner> runner_;
};

}  // namespace vellumo
