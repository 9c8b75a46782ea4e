// BackupException: the typed failure of a backup, restore, safety copy or
// export step, carrying which of the known problems it is.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace vellumo {

// In this order; the text form is "BackupProblem." + the name.
enum class BackupProblem { invalid, wrongPassword, newerVersion, damaged, noSpace, cancelled };

// "invalid", "wrongPassword", ...
const char* backupProblemName(BackupProblem problem);

class BackupException : public std::runtime_error {
 public:
  // `requiredBytes` goes with noSpace: the free space the step needs.
  explicit BackupException(BackupProblem problem, std::optional<std::int64_t> requiredBytes = std::nullopt);
  BackupProblem problem() const { return problem_; }
  std::optional<std::int64_t> requiredBytes() const { return requiredBytes_; }

 private:
  BackupProblem problem_;
  std::optional<std::int64_t> requiredBytes_;
};

}  // namespace vellumo
