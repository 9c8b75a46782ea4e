/*
 * Shows a modal progress dialog and gives the caller a shared handle to steer it. show() creates
 * the kit's panel state and a dialog around it; update() and the getters use that state, while
 * close() acts on the dialog itself.
 */
#include "backup/ui/progress_dialog_handle.h"

#include "kits/tessary/progress_dialog_handle.h"

namespace vellumo {

std::shared_ptr<ProgressDialogHandle> ProgressDialogHandle::show(QWidget* context, const QString& title,
                                                                 std::function<void()> onCancel) {
  auto handle = std::make_shared<ProgressDialogHandle>();
  handle->panel_ = std::make_shared<kits::ProgressDialogHandle>();
  auto* dialog = new kits::TyProgressDialog(handle->panel_, title, std::move(onCancel));
  dialog->setDismissible(false);
  handle->dialog_ = dialog;
  handle->open_ = true;
  // Weak, so the dialog's callback does not keep the handle alive. Dropping the handle does not
  // close the dialog either; its holder must call close().
  std::weak_ptr<ProgressDialogHandle> weak = handle;
  // However the route goes (closed here, removed with its window), the
  // handle then counts as closed.
  kits::TyDialog::open(context, dialog, [weak, dialog](const QVariant&) {
    auto self = weak.lock();
    if (!self || self->dialog_ != dialog) return;
    self->dialog_ = nullptr;
    self->open_ = false;
  });
  return handle;
}

std::optional<double> ProgressDialogHandle::value() const { return panel_->progress(); }
std::optional<QString> ProgressDialogHandle::label() const { return panel_->message(); }
bool ProgressDialogHandle::cancelling() const { return panel_->isCancelled(); }

void ProgressDialogHandle::update(std::optional<double> value, std::optional<QString> label) {
  panel_->update(value, std::move(label));
}

void ProgressDialogHandle::close() {
  // Emptied before the dialog closes, so the end callback set in show() finds another value in
  // dialog_ and leaves the handle alone.
  QPointer<kits::TyProgressDialog> dialog = std::exchange(dialog_, nullptr);
  if (!open_) return;
  open_ = false;
  if (dialog) dialog->closeWithoutResult();
}

}  // namespace vellumo
