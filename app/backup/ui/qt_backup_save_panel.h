// The system's save panel for backups, with the backup file type
// ("Vellumo (*.vellumo *.zip)") and the suggested name.
#pragma once

#include "backup/ui/data_tools_collaborators.h"

namespace vellumo {

class QtBackupSavePanel final : public BackupSavePanel {
 public:
  // The name filter of the backup file type.
  static QString nameFilter();
  QCoro::Task<std::optional<std::filesystem::path>> pickSaveLocation(QWidget* context, QString suggestedName) override;
};

}  // namespace vellumo
