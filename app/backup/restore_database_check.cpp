/*
 * Decides whether a database file may be restored, and clears stored marks from one. The check
 * opens the file read-only and looks at integrity, then schema, then version, turning SQLite
 * errors into a damaged backup; the clearing opens it for writing and lets such errors reach the
 * caller.
 */
#include "backup/restore_database_check.h"

#include <sqlite3.h>

#include <string>

#include "backup/backup_exception.h"
#include "store/engine/sqlite_connection.h"
#include "store/engine/sqlite_exception.h"

namespace vellumo {
namespace {

constexpr const char* kIntegrityCheck = "PRAGMA integrity_check";
constexpr const char* kUserVersion = "PRAGMA user_version";
// A trigger would run its own SQL on later writes to the restored database.
constexpr const char* kForeignSchema = "SELECT count(*) FROM sqlite_schema WHERE type IN ('trigger', 'view')";
constexpr const char* kDeleteMark = R"(DELETE FROM meta WHERE "key" = ?)";

bool integrityOk(SqliteConnection& connection) {
  const SqlRows rows = connection.select(kIntegrityCheck);
  // A sound database answers with the single row "ok"; otherwise the rows describe the problems.
  if (rows.size() != 1 || rows.front().size() == 0) return false;
  const auto* text = std::get_if<std::string>(&rows.front().at(0));
  return text && *text == "ok";
}

std::int64_t firstInteger(const SqlRows& rows) {
  // Both throws end as damaged through the catch in checkDatabase.
  if (rows.empty() || rows.front().size() == 0) throw SqliteException(SQLITE_ERROR, "no row");
  const auto* value = std::get_if<std::int64_t>(&rows.front().at(0));
  if (!value) throw SqliteException(SQLITE_MISMATCH, "not an integer");
  return *value;
}

}  // namespace

int RestoreDatabaseCheck::checkDatabase(const std::filesystem::path& path, int highest) {
  std::int64_t version = 0;
  try {
    SqliteConnection connection(path, SqliteConnection::Mode::readOnly);
    if (!integrityOk(connection)) throw BackupException(BackupProblem::damaged);
    if (firstInteger(connection.select(kForeignSchema)) != 0) throw BackupException(BackupProblem::damaged);
    version = firstInteger(connection.select(kUserVersion));
    connection.close();
  } catch (const SqliteException&) {
    throw BackupException(BackupProblem::damaged);
  }
  // SQLite's default version is 0, so a file that never had one set is damaged. With a highest of
  // 4, 5 is newer.
  if (version < 1) throw BackupException(BackupProblem::damaged);
  if (version > highest) throw BackupException(BackupProblem::newerVersion);
  return static_cast<int>(version);
}

void RestoreDatabaseCheck::clearQuickCheckMarks(const std::filesystem::path& path) {
  SqliteConnection connection(path, SqliteConnection::Mode::readWrite);
  // Deleting a mark that is absent changes nothing and is no error.
  for (std::string_view key : kQuickCheckMarks) connection.execute(kDeleteMark, {std::string(key)});
  connection.close();
}

}  // namespace vellumo
