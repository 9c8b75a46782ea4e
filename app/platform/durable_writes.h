// Making a written file survive a power cut: its bytes reach the disk before
// it is given its final name, and the folder's entry for that name after.
#pragma once

#include <filesystem>

namespace vellumo::durable {

// Flushes the file's data to the disk; false (errno set) when that failed.
bool syncData(int fd);

// Flushes the folder's entries, so a rename into it is on the disk; false
// (errno set) when the folder cannot be opened or flushed.
bool syncFolder(const std::filesystem::path& folder);

}  // namespace vellumo::durable
