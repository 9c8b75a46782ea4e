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

class WriteFile {
 public:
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
  std::filesystem::path path_;
  int fd_ = -1;
};

// Removes a file if there is one; a failure is ignored (cleaning up after a
// failure that is reported already).
void removeFileQuietly(const std::filesystem::path& path);

}  // namespace vellumo
