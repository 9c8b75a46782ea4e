// Plain blocking file access for the backup formats: a file read in pieces
// and a file written in pieces, each closed when it goes. Failures raise
// FileSystemError with the operation, the path and the system's error
// number, so callers report them unchanged. Run on a worker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace vellumo {

class ReadFile {
 public:
  explicit ReadFile(const std::filesystem::path& path);
  ~ReadFile();
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;

  std::int64_t size() const;
  // Up to `capacity` bytes; fewer only at the end of the file; 0 at the end.
  std::size_t read(char* into, std::size_t capacity);

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// Where the system can (Linux), a large file is handed to the disk while it
// is written, a window at a time, and the window before is awaited: the file
// never holds more than two windows of unwritten data. Its final sync, and a
// sync of anything else on the disk meanwhile (a save's commit), then waits
// for little rather than for the whole file. Windows of 8 MiB still made
// saves wait over 100 ms while a container was written; 2 MiB windows
// write the file as fast.
class WriteFile {
 public:
  static constexpr std::int64_t kWriteBehindBytes = 2 << 20;

  // Creates the file or empties an existing one.
  explicit WriteFile(const std::filesystem::path& path);
  // Closes without syncing when finish() was not reached.
  ~WriteFile();
  WriteFile(const WriteFile&) = delete;
  WriteFile& operator=(const WriteFile&) = delete;

  void write(std::string_view bytes);
  // Syncs the data to the disk and closes the file.
  void finish();

 private:
  void writeBehind();

  std::filesystem::path path_;
  int fd_ = -1;
  std::int64_t written_ = 0;
  // Where the window being written starts, and where the one handed to the
  // disk before it starts.
  std::int64_t windowStart_ = 0;
  std::int64_t previousStart_ = 0;
  bool writesBehind_ = true;
};

// Makes a file written without syncing whole on the disk, handing it to the
// disk a small window at a time and awaiting the one before: a save's sync
// meanwhile waits for two windows of it at most rather than for the whole
// file.
void syncWrittenFile(const std::filesystem::path& path);

// Removes a file if there is one; a failure is ignored (cleaning up after a
// failure that is reported already).
void removeFileQuietly(const std::filesystem::path& path);

}  // namespace vellumo
