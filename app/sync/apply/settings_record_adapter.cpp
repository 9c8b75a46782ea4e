/*
 * Presents the synced settings as sync records, although their values sit in the in-memory map
 * values_ and their stamps in sync_meta. Local edits go through recordLocalChange, which stamps
 * and queues a key; remote ones end in applySetting, which updates the map, the effects and the
 * stamp. The "seen" text written on both paths lets an unchanged value be recognized later. While
 * the adoption flag is set, unstamped values are held back until adoptSettings decides on them.
 * One mutex guards the map and the hooks, and it is held just long enough to copy or assign them.
 */
#include "sync/apply/settings_record_adapter.h"

#include <utility>

#include "settings/synced_settings.h"
#include "store/engine/hlc_clock.h"
#include "store/engine/hlc_text.h"
#include "sync/apply/canonical_json.h"
#include "store/sync/outbox_reader.h"
#include "store/sync/sync_log.h"
#include "store/sync/sync_store.h"

namespace vellumo {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFlagSet = "1";

Json settingPayload(const std::string& key, const std::string& value) {
  Json payload = Json::object();
  payload["key"] = key;
  payload["value"] = value;
  return payload;
}

// A value is stored as text; any other JSON value as its JSON text.
std::string storedText(const Json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

SettingsRecordAdapter::SettingsRecordAdapter(SyncStore& store) : SyncRecordAdapter(kEntity, {}), store_(store) {}

void SettingsRecordAdapter::setValues(std::map<std::string, std::optional<std::string>> values) {
  const std::lock_guard lock(mutex_);
  values_ = std::move(values);
}

// A key missing from the map and a key held without a value give the same answer. Takes the mutex
// itself, so it must not be called with the mutex held.
std::optional<std::string> SettingsRecordAdapter::value(const std::string& key) const {
  const std::lock_guard lock(mutex_);
  const auto found = values_.find(key);
  return found == values_.end() ? std::nullopt : found->second;
}

// Returns a copy, so the caller can use the hooks after the lock is released. The mutex is not
// recursive: calling this with it held would deadlock.
SyncHooks SettingsRecordAdapter::hooks() const {
  const std::lock_guard lock(mutex_);
  return hooks_;
}

void SettingsRecordAdapter::attach(SyncHooks hooks) {
  const std::lock_guard lock(mutex_);
  hooks_ = hooks;
}

// Reading can write: a value met for the first time, with hooks attached and no adoption pending,
// gets its stamp here. A uid that matches no synced key has no record.
std::optional<LocalRecord> SettingsRecordAdapter::localRecord(SqlSession& session, const std::string& uid) {
  const std::optional<std::string_view> found = findSyncedSetting(uid);
  if (!found) return std::nullopt;
  const std::string key(*found);
  const bool attached = hooks().clock != nullptr;
  const std::optional<std::string> current = value(key);
  if (attached) {
    if (auto stamp = store_.getMeta(session, kHlcPrefix + key)) {
      // A stamp without a current value is how a deletion looks: deleted is true and the payload
      // is left out.
      return LocalRecord{std::move(*stamp), !current,
                         current ? std::optional<Json>(settingPayload(key, *current)) : std::nullopt};
    }
  }
  if (!current) return std::nullopt;
  // A value never stamped is not offered before adoption has decided on it.
  if (adoptionPending(session)) return std::nullopt;
  std::string stamp(HlcText::kZero);
  if (attached) {
    stamp = hooks().clock->nextStamp();
    store_.setMeta(session, kHlcPrefix + key, stamp);
    // Noting the value as seen keeps a later recordLocalChange with onlyIfChanged from queuing the
    // same value again.
    markSeen(session, key, current);
  }
  return LocalRecord{std::move(stamp), false, settingPayload(key, *current)};
}

// Goes through localRecord, so asking for the stamp, or calling exists below, can also give a
// value its first stamp.
std::optional<LocalStamp> SettingsRecordAdapter::localStamp(SqlSession& session, const std::string& uid) {
  std::optional<LocalRecord> record = localRecord(session, uid);
  if (!record) return std::nullopt;
  return LocalStamp{std::move(record->hlc), record->deleted};
}

bool SettingsRecordAdapter::exists(SqlSession& session, const std::string& uid) {
  const std::optional<LocalRecord> record = localRecord(session, uid);
  return record && !record->deleted;
}

std::vector<std::string> SettingsRecordAdapter::allUids(SqlSession&) {
  std::vector<std::string> uids;
  for (const std::string_view key : kSyncedSettingKeys) {
    // A key whose value is gone is not listed, even if its stamp remains and localRecord would
    // report it as deleted.
    if (value(std::string(key))) uids.push_back(settingId(key));
  }
  return uids;
}

std::vector<std::string> SettingsRecordAdapter::uidsReferencing(SqlSession&, const std::string&,
                                                                const std::vector<std::string>&) {
  // Settings refer to no other record.
  return {};
}

bool SettingsRecordAdapter::applyRemote(SqlSession& session, ApplyEffects& effects, const std::string& uid,
                                        bool deleted, const std::string& hlc, const std::optional<Json>& payload) {
  const std::optional<std::string_view> key = findSyncedSetting(uid);
  if (!key) return false;
  if (deleted) {
    applySetting(session, effects, std::string(*key), hlc, std::nullopt);
    return true;
  }
  return applyReadable(session, effects, uid, hlc, payload);
}

void SettingsRecordAdapter::applyRead(SqlSession& session, ApplyEffects& effects, const SyncChange& change,
                                      const SyncRecord& record, bool) {
  const auto* setting = std::get_if<SettingRecord>(&record);
  // A key outside the synced ones is no setting of this program.
  if (setting == nullptr || !isSyncedSettingKey(setting->key)) return;
  applySetting(session, effects, setting->key, change.hlc, storedText(setting->value));
}

// Common end of remote writes and remote deletions, where a deletion arrives as an empty value.
// Before hooks are attached the map and the effects still change, but no stamp or seen text is
// stored.
void SettingsRecordAdapter::applySetting(SqlSession& session, ApplyEffects& effects, const std::string& key,
                                         const std::string& hlc, const std::optional<std::string>& value) {
  // Remembers that the account sent a setting during adoption. adoptSettings reads this flag and
  // then gives the remaining unstamped local values the zero stamp instead of sending them.
  if (adoptionPending(session)) store_.setMeta(session, kAdoptReceived, std::string(kFlagSet));
  {
    // The inner scope releases the mutex before hooks() below, which locks it again.
    const std::lock_guard lock(mutex_);
    values_[key] = value;
  }
  effects.settings.emplace_back(key, value);
  if (hooks().clock != nullptr) {
    store_.setMeta(session, kHlcPrefix + key, hlc);
    markSeen(session, key, value);
  }
}

void SettingsRecordAdapter::markSeen(SqlSession& session, const std::string& key,
                                     const std::optional<std::string>& value) {
  // No value becomes JSON null, while a value whose text is null becomes a quoted string, so the
  // two stay distinct.
  store_.setMeta(session, kSeenPrefix + key, CanonicalJson::of(value ? Json(*value) : Json(nullptr)));
}

bool SettingsRecordAdapter::recordLocalChange(SqlSession& session, const std::string& key, bool onlyIfChanged) {
  const SyncHooks attached = hooks();
  if (attached.clock == nullptr || attached.outbox == nullptr) return false;
  const std::optional<std::string> current = value(key);
  const std::string seen = CanonicalJson::of(current ? Json(*current) : Json(nullptr));
  // With "dark" stored as seen and "dark" current, nothing is queued; a change to "light" passes.
  // A key never seen has no stored text, which equals no current one, so it passes too.
  if (onlyIfChanged && store_.getMeta(session, kSeenPrefix + key) == seen) return false;
  // The stamp, the seen text and the queue entry belong together and use the same session. A new
  // stamp is taken even when the value is unchanged but onlyIfChanged is false.
  store_.setMeta(session, kHlcPrefix + key, attached.clock->nextStamp());
  store_.setMeta(session, kSeenPrefix + key, seen);
  attached.outbox->enqueue(session, kEntity, settingId(key));
  return true;
}

bool SettingsRecordAdapter::adoptionPending(SqlSession& session) {
  return hooks().clock != nullptr && store_.getMeta(session, kAdopt) == std::optional<std::string>(kFlagSet);
}

bool SettingsRecordAdapter::adoptSettings(SqlSession& session) {
  if (store_.getMeta(session, kAdopt) != std::optional<std::string>(kFlagSet)) return false;
  const bool leftByOwner = store_.getMeta(session, kLeftByOwner) == std::optional<std::string>(kFlagSet);
  if (hooks().clock != nullptr) {
    const bool received = store_.getMeta(session, kAdoptReceived) == std::optional<std::string>(kFlagSet);
    for (const std::string_view name : kSyncedSettingKeys) {
      const std::string key(name);
      const std::optional<std::string> current = value(key);
      // A key that already has a stamp was settled earlier, for instance by a remote record
      // applied during this cycle, and must keep that stamp.
      if (!current || store_.getMeta(session, kHlcPrefix + key)) continue;
      if (leftByOwner || received) {
        // Stays here, but loses against any value the account holds.
        store_.setMeta(session, kHlcPrefix + key, std::string(HlcText::kZero));
        // Marked as seen so that this unsent value does not count as a local change at the next
        // comparison.
        markSeen(session, key, current);
      } else {
        // Passes false so that a matching seen text cannot hold the value back.
        recordLocalChange(session, key, false);
      }
    }
  }
  // Cleared last, since the decisions above read them. With kAdopt gone, the next call returns
  // false at once.
  for (const char* flag : {kAdopt, kAdoptReceived, kLeftByOwner}) store_.setMeta(session, flag, std::nullopt);
  SyncLog::log("settings_adopted", {{"left_by_owner", leftByOwner ? "true" : "false"}});
  return true;
}

}  // namespace vellumo
