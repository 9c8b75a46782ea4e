// What the user reads for each backup problem.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "backup/backup_exception.h"

namespace vellumo {

class AppLocalizations;
class VellumoCoreLocalizations;

// The problem's sentence in the catalogues' language; noSpace places
// `requiredBytes` (0 when none) as the byte-size text of that language.
QString backupProblemText(const AppLocalizations& app, const VellumoCoreLocalizations& core, BackupProblem problem,
                          std::optional<std::int64_t> requiredBytes = std::nullopt);

}  // namespace vellumo
