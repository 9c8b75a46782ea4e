// ProgressDialogHandle: what a data-tools step holds while its modal
// progress dialog shows. The step updates the value and the label and
// closes the handle at its end; the dialog's cancel marks it cancelling and
// calls `onCancel` (which usually cancels the step's CancelToken).
//
// close() is safe to call more than once and after the dialog was closed in
// some other way. UI thread only.
#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "kits/tessary/ui/ty_dialog.h"

namespace vellumo {

class ProgressDialogHandle {
 public:
  // Pushes the dialog on the window of `context` (not dismissible by a
  // press outside it) and returns its handle. Without `onCancel` the dialog
  // has no cancel button.
  static std::shared_ptr<ProgressDialogHandle> show(QWidget* context, const QString& title,
                                                    std::function<void()> onCancel = {});

  // Fraction 0 … 1, none for an indeterminate bar (the initial state).
  std::optional<double> value() const;
  std::optional<QString> label() const;
  bool cancelling() const;
  bool isOpen() const { return open_; }
  // The dialog while it is open.
  kits::TyProgressDialog* dialog() const { return dialog_; }

  // Sets the value and, when given, the label.
  void update(std::optional<double> value, std::optional<QString> label = std::nullopt);
  // Closes the dialog once; later calls do nothing.
  void close();

 private:
  std::shared_ptr<kits::ProgressDialogHandle> panel_;
  QPointer<kits::TyProgressDialog> dialog_;
  bool open_ = false;
};

}  // namespace vellumo
