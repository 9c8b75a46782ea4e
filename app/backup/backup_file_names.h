// The names a backup's files and folders get: the finished file in its work
// folder and the work folders themselves, all inside the temporary folder.
#pragma once

#include <QDate>
#include <QString>

#include <filesystem>
#include <string>

namespace vellumo {

struct BackupFileNames {
  // "Vellumo-backup-" + the local date as yyyy-MM-dd + ".zip", or
  // ".vellumo" for a password-protected container.
  static std::string backupFileName(QDate localDate, bool isProtected);
  // A fresh work folder inside `tmpFolder`: `prefix` ("backup-",
  // "safety-") followed by a new id. Not created.
  static std::filesystem::path workFolder(const std::filesystem::path& tmpFolder, const std::string& prefix);
  // The local date as the save panel's suggestion shows it: yyyy-MM-dd.
  static QString dateLabel(QDate localDate);
  // Whether `path` lies inside `folder` (lexically, after normalising both):
  // only such folders are ever removed after a move.
  static bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder);
};

}  // namespace vellumo
