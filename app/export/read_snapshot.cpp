#include "export/read_snapshot.h"

namespace vellumo {

ReadSnapshot::ReadSnapshot(const std::filesystem::path& databaseFile)
    : connection_(databaseFile, SqliteConnection::Mode::readOnly), session_(connection_, home_) {
  connection_.execute("BEGIN");
}

ReadSnapshot::~ReadSnapshot() {
  try {
    if (connection_.inTransaction()) connection_.execute("ROLLBACK");
  } catch (...) {
    // Closing the connection ends the transaction as well.
  }
}

}  // namespace vellumo
