// The fixed names and limits of the backup archive, and the rule an
// attachment entry's name follows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vellumo::BackupFormat {

inline constexpr std::string_view kFormatMarker = "vellumo-backup";
inline constexpr int kFormatVersion = 1;      // the only one readers accept
inline constexpr int kHighestSchemaVersion = 4;
inline constexpr std::string_view kManifestEntry = "manifest.json";
inline constexpr std::string_view kDatabaseEntry = "vellumo.sqlite";
inline constexpr std::string_view kAttachmentFolder = "attachments/";
// The manifest is the only entry read into memory, so it has a cap of its own.
inline constexpr std::int64_t kMaxManifestBytes = 16LL * 1024 * 1024;
inline constexpr std::int64_t kMaxDatabaseBytes = 4LL * 1024 * 1024 * 1024;
// The same limit as an attachment import.
inline constexpr std::int64_t kMaxAttachmentBytes = 100LL * 1024 * 1024;
inline constexpr std::size_t kMaxPlatformLength = 32;

// The hash of an entry named "attachments/<64 lower-case hex>[.<1-10 of
// a-z0-9>]"; none for any other name (upper case, other folders, "..").
std::optional<std::string> attachmentEntryHash(std::string_view entryName);

}  // namespace vellumo::BackupFormat
