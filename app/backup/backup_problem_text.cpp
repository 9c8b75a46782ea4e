/*
 * Maps each backup problem to a sentence from the message catalogues; only the one for missing
 * space carries a number, formatted as a file size.
 */
#include "backup/backup_problem_text.h"

#include "l10n/app_localizations.h"
#include "l10n/file_sizes.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {

QString backupProblemText(const AppLocalizations& app, const VellumoCoreLocalizations& core, BackupProblem problem,
                          std::optional<std::int64_t> requiredBytes) {
  switch (problem) {
    case BackupProblem::invalid: return app.backupNotRecognized();
    case BackupProblem::wrongPassword: return app.wrongPasswordMessage();
    case BackupProblem::newerVersion: return app.backupFromNewerVersion();
    case BackupProblem::damaged: return app.backupDamaged();
    case BackupProblem::noSpace:
      return app.notEnoughSpace(FileSizes::format(requiredBytes.value_or(0), core, core.localeName()));
    case BackupProblem::cancelled: return app.backupCancelled() + ". " + app.backupNothingChanged();
  }
  // Each case above returns, so this line answers only a value that none of them names.
  return app.backupNotRecognized();
}

}  // namespace vellumo
