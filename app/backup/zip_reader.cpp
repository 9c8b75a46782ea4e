/*
 * Checks an archive from outside and hands out its content through libzip. The constructor opens
 * the one handle that index() and read() share, and the destructor lets go of it. A ZipEntry from
 * the listing carries an entry's position and declared size over to read(), which holds the
 * inflated bytes to that size. Faults found on opening or listing are raised as invalid, faults in
 * the content as damaged.
 */
#include "backup/zip_reader.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "backup/backup_exception.h"
#include "backup/backup_format.h"

namespace vellumo {

namespace {

// What one zip_fread asks for: the buffer of the inflating read.
constexpr std::size_t kZipReadPiece = 256 * 1024;

bool isFormatName(std::string_view name) {
  return name == BackupFormat::kManifestEntry || name == BackupFormat::kDatabaseEntry ||
         name == BackupFormat::kAttachmentFolder || BackupFormat::attachmentEntryHash(name).has_value();
}

// A Unix symbolic link with a target. Other systems' attributes carry no
// link type.
bool isSymbolicLink(zip_t* archive, std::uint64_t index, std::int64_t size) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
  if (system != ZIP_OPSYS_UNIX) return false;
  // The mode sits in the high half: 0xA1FF0000 shifted by 16 gives 0120777, a link.
  return S_ISLNK(static_cast<mode_t>(attributes >> 16)) && size > 0;
}

}  // namespace

ZipReader::ZipReader(const std::filesystem::path& path) {
  int error = 0;
  archive_ = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive_) throw BackupException(BackupProblem::invalid);
}

ZipReader::~ZipReader() {
  if (archive_) zip_discard(archive_);
}

ZipIndex ZipReader::index() const {
  ZipIndex index;
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  if (count < 0) throw BackupException(BackupProblem::invalid);
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Raw names: a name is compared byte for byte, never re-decoded.
    if (zip_stat_index(archive_, i, ZIP_FL_ENC_RAW, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
        !(stat.valid & ZIP_STAT_SIZE))
      throw BackupException(BackupProblem::invalid);
    const std::string name(stat.name);
    // A larger size would turn negative in the cast, and read() counts down in signed numbers.
    if (stat.size > static_cast<zip_uint64_t>(INT64_MAX)) throw BackupException(BackupProblem::invalid);
    const auto size = static_cast<std::int64_t>(stat.size);
    if (isSymbolicLink(archive_, i, size)) throw BackupException(BackupProblem::invalid);
    if (!isFormatName(name)) throw BackupException(BackupProblem::invalid);
    // Skipped only after the name check, so a folder foreign to the format is still refused.
    if (name.ends_with('/')) continue;
    if (!index.emplace(name, ZipEntry{i, size}).second) throw BackupException(BackupProblem::invalid);
  }
  return index;
}

void ZipReader::read(const ZipEntry& entry, const std::function<void(std::string_view)>& sink) const {
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(archive_, entry.index, 0), &zip_fclose);
  if (!file) throw BackupException(BackupProblem::damaged);
  std::vector<char> buffer(kZipReadPiece);
  std::int64_t left = entry.size;
  // The loop runs on until a read gives nothing, even with `left` at zero, because libzip compares
  // the check sum at the end of the data. With a size of 10 it asks for 11, gets 10, then asks for
  // 1 and gets 0. Earlier pieces are with `sink` by the time damage shows, so a caller can rely on
  // them only once read() returns.
  while (true) {
    // One byte more than is left shows content past the declared size at
    // once, before any of it goes further.
    const auto want = static_cast<zip_uint64_t>(std::min<std::int64_t>(left + 1, static_cast<std::int64_t>(buffer.size())));
    const zip_int64_t got = zip_fread(file.get(), buffer.data(), want);
    if (got < 0) throw BackupException(BackupProblem::damaged);
    if (got == 0) break;
    if (got > left) throw BackupException(BackupProblem::damaged);
    left -= got;
    sink(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  if (left != 0) throw BackupException(BackupProblem::damaged);
}

}  // namespace vellumo
