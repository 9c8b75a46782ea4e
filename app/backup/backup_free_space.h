// The free space on the volume of a folder, as the backup and the restore ask
// for it before they write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace vellumo {

// Free bytes for this user on the volume holding `folder`, or none when the
// system cannot tell. Safe from any thread (a worker asks).
using FreeSpaceQuery = std::function<std::optional<std::int64_t>(const std::filesystem::path& folder)>;

// The system's answer, through the volume's statistics.
std::optional<std::int64_t> systemFreeSpace(const std::filesystem::path& folder);

// Whether `error` says a disk or the database ran out of space.
bool isOutOfSpace(const std::exception& error);

}  // namespace vellumo
