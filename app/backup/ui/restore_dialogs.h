// The dialogs of a restore: the password of a protected backup, the preview
// that asks before anything is replaced, and the open panel for a backup.
//
// Each is awaited; nothing blocks the event loop. A dialog closed any other
// way than by its buttons (outside it, Escape, its window going, a
// workspace swap dropping it) answers as its cancel.
//
// UI thread only.
#pragma once

#include <QCoroTask>
#include <QString>

#include <filesystem>
#include <optional>

#include "backup/backup_crypto.h"
#include "backup/backup_manifest.h"

class QWidget;

namespace vellumo {

class AppLocalizations;
struct PreparedBackup;

namespace kits {
class TyDialog;
}

struct RestorePasswordDialog {
  // Small: the field (view key "restore-password", hidden text, Enter
  // submits; "Wrong password." under it after a wrong one), Cancel and OK.
  static kits::TyDialog* make(bool lastWasWrong, QWidget* context);
  // The password typed, or none when cancelled.
  static QCoro::Task<std::optional<BackupPassword>> ask(QWidget* context, bool lastWasWrong);
};

struct RestorePreviewDialog {
  // "From: " follows this: the app and its version without the build.
  static QString originText(const AppLocalizations& texts, const BackupManifest& manifest);
  // Medium: when the backup was made and on what, what it holds, the file's
  // size and what restoring does; Cancel and the focused Restore.
  static kits::TyDialog* make(const PreparedBackup& prepared, QWidget* context);
  // True when the user chose to restore.
  static QCoro::Task<bool> ask(QWidget* context, const PreparedBackup& prepared);
};

struct BackupFilePicker {
  // The name filter of backup files.
  static QString filter();
  // The system's open panel for one backup file; none when cancelled.
  static QCoro::Task<std::optional<std::filesystem::path>> pick(QWidget* context);
  // Once a panel over `window` has closed: the window is made active again,
  // so the keyboard reaches it (and the dialog that comes next).
  static void giveKeyboardBack(QWidget* window);
};

}  // namespace vellumo
