/*
 * Answers whether a key is synced and translates between keys and their record ids. The id is a
 * hash and cannot be reversed, so findSyncedSetting compares against the ids of all known keys.
 */
#include "settings/synced_settings.h"

#include <algorithm>

#include <QByteArray>
#include <QCryptographicHash>

namespace vellumo {

bool isSyncedSettingKey(std::string_view key) {
  return std::find(kSyncedSettingKeys.begin(), kSyncedSettingKeys.end(), key) != kSyncedSettingKeys.end();
}

std::string settingId(std::string_view key) {
  const QByteArray digest = QCryptographicHash::hash(QByteArray(key.data(), qsizetype(key.size())),
                                                     QCryptographicHash::Sha256);
  // 32 digits are the first 16 bytes of the 32-byte digest.
  return digest.toHex().left(32).toStdString();
}

std::optional<std::string_view> findSyncedSetting(std::string_view id) {
  // Computed once: settings sync looks ids up for every record it receives.
  static const std::array<std::string, kSyncedSettingKeys.size()> ids = [] {
    std::array<std::string, kSyncedSettingKeys.size()> all;
    std::transform(kSyncedSettingKeys.begin(), kSyncedSettingKeys.end(), all.begin(), settingId);
    return all;
  }();
  const auto found = std::find(ids.begin(), ids.end(), id);
  if (found == ids.end()) return std::nullopt;
  // `ids` was filled in table order, so a match at position 3 belongs to the key at position 3.
  return kSyncedSettingKeys[std::size_t(found - ids.begin())];
}

}  // namespace vellumo
