#include "store/engine/sqlite_exception.h"

#include <sqlite3.h>

namespace vellumo {

SqliteException::SqliteException(int extendedCode, const std::string& message, int systemError)
    : CodedError(message), extendedCode_(extendedCode), systemError_(systemError) {}

SqliteException SqliteException::fromConnection(sqlite3* db, int code, const std::string& what) {
  const int extended = db ? sqlite3_extended_errcode(db) : code;
  const char* detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  // A result code given explicitly wins when the connection holds an older one.
  const int reported = (extended & 0xff) == (code & 0xff) ? extended : code;
  // The engine keeps the number only for I/O and open failures; any other
  // result would be paired with a stale one.
  const int primary = reported & 0xff;
  const int systemError = db && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) ? sqlite3_system_errno(db) : 0;
  return SqliteException(reported, what + ": " + (detail ? detail : "unknown error"), systemError);
}

std::optional<std::string> SqliteException::logCode() const {
  return "sqlite:" + std::to_string(extendedCode_);
}

}  // namespace vellumo
