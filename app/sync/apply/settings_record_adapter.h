// SettingsRecordAdapter: the synced settings as records of entity
// "settings", one per synced key (uid: the key's setting id; payload
// {"key", "value"}; a key without a value is a deletion).
//
// The preferences live on the UI thread and their reads are asynchronous,
// so the adapter works on the values the engine hands it before each apply
// job (setValues) and keeps them current as records apply. What a remote
// record changes is written into sync_meta inside the apply's transaction
// and listed in ApplyEffects::settings; the engine writes those values to
// the preferences once the transaction has committed and announces each
// key. Settings never refer to other records and are never parked.
//
// sync_meta keys: "settings_hlc:" + key (the stamp of the current value;
// the zero stamp marks a value that loses against any stamped one),
// "settings_seen:" + key (canonical JSON of the value last recorded or
// applied, "null" for none), and the adoption flags "settings_adopt",
// "settings_adopt_received", "settings_left_by_owner".
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "sync/apply/record_adapter.h"

namespace vellumo {

class SyncStore;

class SettingsRecordAdapter final : public SyncRecordAdapter {
 public:
  static constexpr const char* kEntity = "settings";
  static constexpr const char* kHlcPrefix = "settings_hlc:";
  static constexpr const char* kSeenPrefix = "settings_seen:";
  static constexpr const char* kAdopt = "settings_adopt";
  static constexpr const char* kAdoptReceived = "settings_adopt_received";
  static constexpr const char* kLeftByOwner = "settings_left_by_owner";

  // Borrows `store`, which must outlive the adapter.
  explicit SettingsRecordAdapter(SyncStore& store);
  SettingsRecordAdapter(const SettingsRecordAdapter&) = delete;
  SettingsRecordAdapter& operator=(const SettingsRecordAdapter&) = delete;

  // The stored value of each synced key (a key left out has none). Called
  // on the UI thread between apply jobs.
  void setValues(std::map<std::string, std::optional<std::string>> values);
  std::optional<std::string> value(const std::string& key) const;

  // A stamped value, or a stored one that is not stamped yet: stamped now
  // (the zero stamp before the engine has attached, and nothing written),
  // except while adoption is pending.
  std::optional<LocalRecord> localRecord(SqlSession& session, const std::string& uid) override;
  std::optional<LocalStamp> localStamp(SqlSession& session, const std::string& uid) override;
  bool exists(SqlSession& session, const std::string& uid) override;
  std::vector<std::string> allUids(SqlSession& session) override;
  std::vector<std::string> uidsReferencing(SqlSession& session, const std::string& field,
                                           const std::vector<std::string>& uids) override;
  bool applyRemote(SqlSession& session, ApplyEffects& effects, const std::string& uid, bool deleted,
                   const std::string& hlc, const std::optional<Json>& payload) override;
  void applyRead(SqlSession& session, ApplyEffects& effects, const SyncChange& change, const SyncRecord& record,
                 bool isNew = false) override;
  void attach(SyncHooks hooks) override;

  // Stamps the key's current value and queues it; with `onlyIfChanged`, a
  // value equal to the one last recorded or applied is not queued again.
  // Needs attached hooks. Answers whether it queued.
  bool recordLocalChange(SqlSession& session, const std::string& key, bool onlyIfChanged);
  bool adoptionPending(SqlSession& session);
  // At the end of a cycle while adoption is pending: every stored value
  // without a stamp either keeps its place here with the zero stamp (left
  // by the previous owner, or the account sent settings meanwhile) or gets
  // a fresh stamp and goes to the account. Then the flags go. Answers
  // whether adoption ran.
  bool adoptSettings(SqlSession& session);

 private:
  void applySetting(SqlSession& session, ApplyEffects& effects, const std::string& key, const std::string& hlc,
                    const std::optional<std::string>& value);
  void markSeen(SqlSession& session, const std::string& key, const std::optional<std::string>& value);
  // Attached on the UI thread, read on the database worker.
  SyncHooks hooks() const;

  SyncStore& store_;
  mutable std::mutex mutex_;
  std::map<std::string, std::optional<std::string>> values_;
  SyncHooks hooks_;
};

}  // namespace vellumo
