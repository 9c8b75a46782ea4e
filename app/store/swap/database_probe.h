// DatabaseProbe: opens a database file once the way the application would,
// so that a file of an older version is upgraded in place.
#pragma once

#include <QCoroTask>

#include <filesystem>

namespace vellumo {

class DatabaseProbe {
 public:
  // Opens `file` through a fresh AppDatabase on a worker of its own (created
  // when missing, created or upgraded by the first statement), runs
  // "SELECT 1" and closes it again, after a failure too. Fails with what the
  // open or the upgrade failed with. No other connection may use the file
  // meanwhile.
  static QCoro::Task<void> check(std::filesystem::path file);
};

}  // namespace vellumo
