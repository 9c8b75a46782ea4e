/*
 * Gives each backup problem its text name and builds the exception around it, so what() reads, for
 * example, BackupException(damaged).
 */
#include "backup/backup_exception.h"

namespace vellumo {

const char* backupProblemName(BackupProblem problem) {
  switch (problem) {
    case BackupProblem::invalid: return "invalid";
    case BackupProblem::wrongPassword: return "wrongPassword";
    case BackupProblem::newerVersion: return "newerVersion";
    case BackupProblem::damaged: return "damaged";
    case BackupProblem::noSpace: return "noSpace";
    case BackupProblem::cancelled: return "cancelled";
  }
  // Reached only by a value outside the enumerators; without a default, compilers can warn about a
  // missing case.
  return "invalid";
}

BackupException::BackupException(BackupProblem problem, std::optional<std::int64_t> requiredBytes)
    : std::runtime_error(std::string("BackupException(") + backupProblemName(problem) + ")"),
      problem_(problem),
      requiredBytes_(requiredBytes) {}

}  // namespace vellumo
