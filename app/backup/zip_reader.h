// ZipReader: an archive opened for reading, its listing (ZipIndex) and the
// content of one entry, read with the entry's declared size as the limit.
//
// Everything about the archive is outside input: a listing holds only
// regular files and the one folder the format has, and an entry that
// inflates past its declared size stops there as damaged instead of
// filling the disk first. Blocking; run on a worker.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

typedef struct zip zip_t;

namespace vellumo {

struct ZipEntry {
  std::uint64_t index = 0;  // in the central directory
  std::int64_t size = 0;    // uncompressed, as the archive declares it
};

// File entries by name; directory entries are not listed.
using ZipIndex = std::map<std::string, ZipEntry, std::less<>>;

class ZipReader {
 public:
  // Raises BackupException invalid when the file cannot be opened as a zip.
  explicit ZipReader(const std::filesystem::path& path);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // The listing, checked: a symbolic link, a name outside the format's
  // names or a name given twice raises BackupException invalid.
  ZipIndex index() const;

  // Hands `sink` the inflated content of `entry` piece by piece. Content
  // that runs past the declared size stops at the first byte too many; too
  // little content or a failed check sum: BackupException damaged. `sink`
  // may throw to stop the read.
  void read(const ZipEntry& entry, const std::function<void(std::string_view)>& sink) const;

 private:
  zip_t* archive_ = nullptr;
};

}  // namespace vellumo
