// ReadSnapshot: a reading connection of an export worker's own to the
// database file, inside one read transaction: every read sees the same
// moment of the database while the database worker goes on writing (the
// file is in WAL mode), and the worker never waits for the database
// worker's queue. Blocking; made, used and ended on one worker thread.
#pragma once

#include <filesystem>

#include "platform/cross_thread_call.h"
#include "store/engine/sql_session.h"
#include "store/engine/sqlite_connection.h"

namespace vellumo {

class ReadSnapshot {
 public:
  // Raises SqliteException when the file cannot be opened or read.
  explicit ReadSnapshot(const std::filesystem::path& databaseFile);
  // Ends the transaction and closes the connection.
  ~ReadSnapshot();
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;

  SqlSession& session() { return session_; }

 private:
  SqliteConnection connection_;
  HomeWork home_;
  SqlSession session_;
};

}  // namespace vellumo
