// SqliteException: a failure reported by the SQLite engine.
#pragma once

#include <string>

#include "log/coded_error.h"

struct sqlite3;

namespace vellumo {

class SqliteException : public CodedError {
 public:
  SqliteException(int extendedCode, const std::string& message, int systemError = 0);
  // The failure of the last call on `db` with result `code`; the message
  // names what was being done.
  static SqliteException fromConnection(sqlite3* db, int code, const std::string& what);

  // The extended result code (SQLITE_CONSTRAINT_UNIQUE, SQLITE_BUSY_SNAPSHOT, ...).
  int extendedCode() const { return extendedCode_; }
  // The primary result code (the low byte of the extended one).
  int primaryCode() const { return extendedCode_ & 0xff; }
  // The operating system's error number behind an I/O or open failure
  // (ENOSPC, EACCES, ...), or 0 when the engine gave none.
  int systemError() const { return systemError_; }
  // "sqlite:" + the extended code.
  std::optional<std::string> logCode() const override;

 private:
  int extendedCode_;
  int systemError_;
};

}  // namespace vellumo
