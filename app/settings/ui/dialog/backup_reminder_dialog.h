// BackupReminderDialog: the reminder switch of the data page, in a dialog of
// its own over the same field mechanism as the settings dialog: "Update"
// writes it, and leaving with a changed switch asks to leave without saving.
#pragma once

#include <functional>
#include <memory>

#include "kits/tessary/ui/ty_dialog.h"
#include "platform/subscription.h"
#include "platform/task_scope.h"

namespace vellumo {

class BackupReminderModel;
enum class NoticeKind;

class BackupReminderDialog final : public kits::TyDialog {
 public:
  using Notify = std::function<void(QObject* context, const QString& text, NoticeKind kind)>;

  // Shows the dialog over `opener`'s window; `closed` runs once it is gone.
  static BackupReminderDialog* open(QWidget* opener, std::unique_ptr<BackupReminderModel> field, Notify notify,
                                    std::function<void()> closed);

  BackupReminderDialog(std::unique_ptr<BackupReminderModel> field, Notify notify, QWidget* parent = nullptr);
  ~BackupReminderDialog() override;

  // Closes unless the switch was changed; then asks first.
  void requestClose();

 private:
  void sync();
  void onSaved(int revision);

  std::unique_ptr<BackupReminderModel> field_;
  Notify notify_;
  class QWidget* switch_ = nullptr;
  int seenRevision_ = 0;
  bool confirming_ = false;
  Subscription following_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
