/*
 * Builds names for backup files and work folders, and compares paths by their text alone, without
 * touching the disk.
 */
#include "backup/backup_file_names.h"

#include "store/engine/new_id.h"

namespace vellumo {

std::string BackupFileNames::backupFileName(QDate localDate, bool isProtected) {
  return "Vellumo-backup-" + dateLabel(localDate).toStdString() + (isProtected ? ".vellumo" : ".zip");
}

std::filesystem::path BackupFileNames::workFolder(const std::filesystem::path& tmpFolder, const std::string& prefix) {
  return tmpFolder / (prefix + newId());
}

QString BackupFileNames::dateLabel(QDate localDate) { return localDate.toString(QStringLiteral("yyyy-MM-dd")); }

bool BackupFileNames::isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const std::filesystem::path inner = path.lexically_normal();
  const std::filesystem::path outer = folder.lexically_normal();
  const std::filesystem::path relative = inner.lexically_relative(outer);
  // The folder itself gives "." and does not count as inside.
  if (relative.empty() || relative == ".") return false;
  // For /tmp/a, the path /tmp/ab gives ../ab and is outside, though a prefix comparison would
  // accept it.
  return *relative.begin() != "..";
}

}  // namespace vellumo
