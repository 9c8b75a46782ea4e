// DataSettingsSection: the settings dialog's "Backup and data" page — the
// state of the local data (last backup, reminder, undo copy, storage used,
// trash and archive counts) and the data commands, which run elsewhere and
// are only started from here. Every button is always enabled.
//
// The overview loads when the page is made, again after each data command
// reports a change and after the reminder dialog closes; a failed load is
// logged under "data_tools" and keeps the overview shown before.
#pragma once

#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include <QCoroTask>

#include "platform/subscription.h"
#include "platform/task_scope.h"
#include "settings/reminder/data_overview.h"

class QLabel;

namespace vellumo {

class Clock;

namespace kits {
class TyFormRow;
}

// The data commands, each given the page that asked; empty: not in this build.
struct DataCommands {
  std::function<void(QWidget*)> backup, restore, undoRestore, exportAll, eraseAll, openDataFolder;
};

struct DataSectionDeps {
  std::function<QCoro::Task<DataOverview>()> loadOverview;
  const Clock* clock = nullptr;
  DataCommands commands;
  // Calls back after every command that may have changed the overview.
  std::function<Subscription(std::function<void()>)> watchCommands;
  // The numbers of pages in the trash and in the archive, and their changes.
  std::function<std::pair<std::int64_t, std::int64_t>()> counts;
  std::function<Subscription(std::function<void()>)> watchCounts;
  // Each closes the settings first (after resolving unsaved edits).
  std::function<void()> showTrash, showArchive;
  // Shows the reminder dialog over the page and calls back once it is closed.
  std::function<void(QWidget* page, std::function<void()> closed)> openReminder;
};

class DataSettingsSection final : public QWidget {
 public:
  static constexpr const char* kLogArea = "data_tools";

  DataSettingsSection(DataSectionDeps deps, QWidget* parent = nullptr);
  ~DataSettingsSection() override;

  const std::optional<DataOverview>& overview() const { return overview_; }
  // Loads the overview again.
  void reload();

 private:
  QCoro::Task<void> load();
  void show();
  void showCounts();

  DataSectionDeps deps_;
  std::optional<DataOverview> overview_;
  kits::TyFormRow* backupRow_ = nullptr;
  kits::TyFormRow* reminderRow_ = nullptr;
  QWidget* undoBox_ = nullptr;
  kits::TyFormRow* undoRow_ = nullptr;
  kits::TyFormRow* trashRow_ = nullptr;
  kits::TyFormRow* archiveRow_ = nullptr;
  QLabel* storage_ = nullptr;
  Subscription commandsChanged_, countsChanged_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
