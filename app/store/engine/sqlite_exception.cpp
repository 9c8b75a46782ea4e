#include "store/engine/sqlite_exception.h"

#include <sqlite3.h>

namespace vellumo {

SqliteException::SqliteException(int extendedCode, const std::string& message)
    : CodedError(message), extendedCode_(extendedCode) {}

SqliteException SqliteException::fromConnection(sqlite3* db, int code, const std::string& what) {
  const int extended = db ? sqlite3_extended_errcode(db) : code;
  const char* detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  // A result code given explicitly wins when the connection holds an older one.
  const int reported = (extended & 0xff) == (code & 0xff) ? extended : code;
  return SqliteException(reported, what + ": " + (detail ? detail : "unknown error"));
}

std::optional<std::string> SqliteException::logCode() const {
  return "sqlite:" + std::to_string(extendedCode_);
}

}  // namespace vellumo
