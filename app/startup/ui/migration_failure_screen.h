// MigrationFailureScreen: what the window shows instead of the workspace
// when the database could not be opened or brought up to date. It says what
// went wrong (an upgrade that failed, a file from a newer version, a damaged
// file, one that cannot be opened or written, a full disk) and offers "Try
// again" and "Export the safety copy".
//
// Try again: both buttons are disabled while the shared database is closed
// and the database-bound services are set up afresh (a failure of that is
// logged under "migration" and the retry goes on); then, when the screen is
// still there, they are enabled again and onRetry runs the opener again.
//
// Export the safety copy: the exporter asks for a place, writes the archive
// and tells the outcome itself. Without one (the backup feature is not part
// of this build) the export ends as when no copy exists: logged under
// "safety_copy" and the error notice.
//
// UI thread only.
#pragma once

#include <functional>

#include <QCoroTask>
#include <QWidget>

#include "kits/tessary/ty_toast_list.h"
#include "platform/task_scope.h"
#include "store/engine/database_open_result.h"

namespace vellumo {
namespace kits {
class TyButton;
class TyEmptyState;
}  // namespace kits

class MigrationFailureScreen final : public QWidget {
 public:
  struct Actions {
    // Runs the staged opener again (the root's start-up phase).
    std::function<void()> onRetry;
    // Closes the shared database and sets up the database-bound services on
    // a new one; may fail. Absent: nothing to close.
    std::function<QCoro::Task<void>()> reopenServices;
    // Exports the newest safety copy with the screen as its context; absent
    // when the export is not available.
    std::function<QCoro::Task<void>(QWidget* context)> exportCopy;
    // Shows a notice to the user.
    std::function<void(const QString& text, kits::TyToastKind kind)> notify;
  };

  MigrationFailureScreen(DatabaseOpenFailure failure, Actions actions, QWidget* parent = nullptr);
  ~MigrationFailureScreen() override;

  bool busy() const { return busy_; }
  void retry();
  void exportCopy();

  kits::TyButton* retryButton() const { return retry_; }
  kits::TyButton* exportButton() const { return export_; }
  kits::TyEmptyState* panel() const { return panel_; }

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<void> runRetry();
  QCoro::Task<void> runExport();
  void setBusy(bool busy);
  void retranslate();

  DatabaseOpenFailure failure_;
  Actions actions_;
  bool busy_ = false;
  kits::TyEmptyState* panel_;
  kits::TyButton* retry_;
  kits::TyButton* export_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
