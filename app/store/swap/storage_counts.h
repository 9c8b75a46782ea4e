// StorageCounts: the BackupCounts of one database, trashed and archived
// pages included.
#pragma once

#include <QCoroTask>

#include <filesystem>
#include <functional>
#include <string>

#include "store/swap/backup_counts.h"
#include "store/engine/sql_value.h"

namespace vellumo {

class StorageCounts {
 public:
  // Runs one select on an open connection and gives its rows.
  using Select = std::function<SqlRows(const std::string& sql)>;

  // Runs the five counting selects in order through `select`, on the
  // caller's thread (a worker: it reads the file). Throws when a table is
  // missing or a count gives no row or a NULL.
  static BackupCounts load(const Select& select);

  // Opens the file at `file` on a background thread without creating or
  // upgrading it, counts, and closes it again after a failure too.
  static QCoro::Task<BackupCounts> loadFile(std::filesystem::path file);
};

}  // namespace vellumo
