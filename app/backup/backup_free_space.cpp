/*
 * Asks Qt for the free bytes on a folder's volume, and recognises a full disk in the two error
 * types that carry a system error number, FileSystemError and SqliteException.
 */
#include "backup/backup_free_space.h"

#include <QStorageInfo>
#include <QString>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "log/coded_error.h"
#include "store/engine/sqlite_exception.h"

namespace vellumo {

std::optional<std::int64_t> systemFreeSpace(const std::filesystem::path& folder) {
  const QStorageInfo volume(QString::fromStdString(folder.string()));
  if (!volume.isValid() || !volume.isReady()) return std::nullopt;
  const qint64 available = volume.bytesAvailable();
  if (available < 0) return std::nullopt;
  return std::int64_t{available};
}

bool isOutOfSpace(const std::exception& error) {
  if (const auto* file = dynamic_cast<const FileSystemError*>(&error)) {
    // EDQUOT counts too: a user's quota can be used up while the volume still has room.
    if (file->osError() == ENOSPC || file->osError() == EDQUOT) return true;
    // libzip names the system's error only in its message.
    return std::string_view(file->what()).find(std::strerror(ENOSPC)) != std::string_view::npos;
  }
  if (const auto* sqlite = dynamic_cast<const SqliteException*>(&error)) {
    // A full disk can also surface as another SQLite error, with ENOSPC only in the system error.
    return sqlite->primaryCode() == SQLITE_FULL || sqlite->systemError() == ENOSPC;
  }
  return false;
}

}  // namespace vellumo
