// BackupManifest: the record "manifest.json" holds, its JSON form (keys in
// the format's order, two-space indent) and the checks made when it is read.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/swap/backup_counts.h"

namespace vellumo {

// The JSON form of the counts a manifest carries (what the archived
// database holds, for the restore preview).
struct BackupCountsJson {
  static nlohmann::ordered_json toJson(const BackupCounts& counts);
  // Raises BackupException invalid unless `value` is an object whose five
  // keys hold integers of at least 0.
  static BackupCounts parse(const nlohmann::ordered_json& value);
};

// One file of the archive: its entry name, uncompressed size and SHA-256.
struct BackupFileEntry {
  std::string name;
  std::int64_t size = 0;
  std::string sha256;

  nlohmann::ordered_json toJson() const;
  // Raises BackupException invalid unless `value` is an object with a string
  // "name", an integer "size" of at least 0 and a 64-digit hash "sha256".
  static BackupFileEntry parse(const nlohmann::ordered_json& value);
  bool operator==(const BackupFileEntry&) const = default;
};

struct BackupManifest {
  using Time = std::chrono::sys_time<std::chrono::microseconds>;

  int formatVersion = 1;
  std::string appVersion;
  std::optional<std::string> appPlatform;
  int schemaVersion = 0;
  Time createdAt{};
  BackupCounts counts;
  BackupFileEntry database;
  std::vector<BackupFileEntry> attachments;

  nlohmann::ordered_json toJson() const;
  std::string toText() const;
  // The manifest of `text`, checked in the format's order (a newer format or
  // schema wins over any other problem); raises BackupException invalid or
  // newerVersion.
  static BackupManifest parse(std::string_view text);
  // The database's size plus every attachment's: the bytes a restore writes.
  std::int64_t totalBytes() const;
  bool operator==(const BackupManifest&) const = default;
};

// createdAt's text: UTC, milliseconds, "Z"; three more digits when the
// microseconds are not zero ("2025-03-01T09:15:02.123Z").
std::string formatManifestTime(BackupManifest::Time time);
// An ISO-8601 date-time with or without a zone (none reads as local time),
// in UTC; none when it is not one.
std::optional<BackupManifest::Time> parseManifestTime(std::string_view text);

}  // namespace vellumo
