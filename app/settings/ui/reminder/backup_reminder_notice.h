// BackupReminderNotice: the quiet box on a new tab that asks for a backup
// when one is due ("backup-reminder-notice"): the archive icon, how old the
// last backup is (or that there is none), "Not now" (quiet for a week) and
// "Back up". It asks whether a reminder is due when made (a new tab's body) and
// again after each backup; with none due it takes no room. An answer arriving
// after the box is gone is dropped.
//
// UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QtWidgets/QWidget>

#include "platform/subscription.h"
#include "platform/task_scope.h"
#include "settings/reminder/backup_reminder.h"

namespace vellumo {

class BackupReminderStore;
class StyledLabel;
namespace kits {
class TyButton;
}

struct BackupReminderNoticeDeps {
  // Both outlive the notice.
  std::shared_ptr<BackupReminder> reminder;
  std::shared_ptr<BackupReminderStore> store;
  // Runs the backup for this notice; none: "Back up" is disabled.
  std::function<void(QWidget* context)> backup;
};

class BackupReminderNotice final : public QWidget {
 public:
  explicit BackupReminderNotice(BackupReminderNoticeDeps deps, QWidget* parent = nullptr);
  ~BackupReminderNotice() override;

  const std::optional<ReminderDue>& due() const { return due_; }
  // Asks again whether a reminder is due.
  void recompute();

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<void> compute();
  void retranslate();

  BackupReminderNoticeDeps deps_;
  std::optional<ReminderDue> due_;
  StyledLabel* message_ = nullptr;
  kits::TyButton* snooze_ = nullptr;
  kits::TyButton* backup_ = nullptr;
  Subscription backups_;
  TaskScope scope_;
};

}  // namespace vellumo
