// AppDialogs: how the application shows a dialog, and its confirmation.
//
// Every dialog is a route of the window of its context, over a barrier in
// the kit theme's colours, closed by clicking outside it unless the caller
// says otherwise; its result is what the closing button passes, or none.
//
//   const bool go = co_await AppDialogs::confirm(view, texts.cancel(), texts.delete_(), texts.deleteTitle());
//
// UI thread only. Nothing blocks: the result arrives when the dialog closes.
#pragma once

#include <QCoroTask>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

#include "kits/tessary/ui/ty_dialog.h"

class QWidget;

namespace vellumo {

struct AppDialogs {
  // Shows `dialog` (ownership taken) modally over `context`'s window.
  static void show(QWidget* context, kits::TyDialog* dialog, kits::TyDialog::Completion completion = {},
                   bool dismissible = true);

  // Opens a dialog through `open`, which hands the completion on, and gives
  // the result it closed with (an invalid QVariant for none), also when the
  // completion runs inside `open` or the window goes first.
  static QCoro::Task<QVariant> result(std::function<void(kits::TyDialog::Completion)> open);
  // Shows `dialog` like show() and gives its result like result().
  static QCoro::Task<QVariant> ask(QWidget* context, kits::TyDialog* dialog, bool dismissible = true);

  // The desktop kit's small confirmation dialog: a secondary button with
  // `cancelLabel` (false) and a primary one with `confirmLabel` (true).
  // Closed any other way (outside, Escape, the close button) it answers
  // false. `done` runs once, also when the window goes first.
  static kits::TyDialog* confirm(QWidget* context, const QString& cancelLabel, const QString& confirmLabel,
                                 const QString& title, const std::optional<QString>& message,
                                 std::function<void(bool)> done);
  // The same, awaited.
  static QCoro::Task<bool> confirm(QWidget* context, QString cancelLabel, QString confirmLabel, QString title,
                                   std::optional<QString> message = std::nullopt);
};

}  // namespace vellumo
