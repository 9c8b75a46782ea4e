/*
 * Opens kit dialogs and turns their completion callback into a result that can be awaited. ask()
 * runs show() inside result(), and the awaited confirm() builds on ask(), while the callback
 * confirm() needs show() alone. Both confirmations take their dialog from confirmDialog and read a
 * missing result as false.
 */
#include "ui_services/ui/app_dialogs.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoroSignal>

#include <memory>

#include "kits/tessary/ui/ty_button.h"

namespace vellumo {
namespace {

// Carries a dialog's result to the coroutine that waits for it.
class Result final : public QObject {
  Q_OBJECT
 signals:
  void given(QVariant result);
};

kits::TyDialog* confirmDialog(const QString& cancelLabel, const QString& confirmLabel, const QString& title,
                              const std::optional<QString>& message) {
  auto* d = new kits::TyDialog(title, kits::TyDialogSize::small);
  if (message) d->setMessage(*message);
  d->setShowClose(true);
  d->setActions({{cancelLabel, [d] { d->finish(false); }, kits::TyButtonKind::secondary, false},
                 {confirmLabel, [d] { d->finish(true); }, kits::TyButtonKind::primary, true}});
  return d;
}

}  // namespace

void AppDialogs::show(QWidget* context, kits::TyDialog* dialog, kits::TyDialog::Completion completion,
                   bool dismissible) {
  dialog->setDismissible(dismissible);
  kits::TyDialog::open(context, dialog, std::move(completion));
}

QCoro::Task<QVariant> AppDialogs::result(std::function<void(kits::TyDialog::Completion)> open) {
  // The completion may run inside `open` (a window that is going) or after
  // this coroutine has been dropped: it shares only this state.
  struct Pending {
    std::optional<QVariant> early;
    // Null until the wait begins, and null again once a dropped coroutine has destroyed `answer`;
    // a completion that comes after that only fills `early`, which nobody reads any more.
    QPointer<Result> waiting;
  };
  auto pending = std::make_shared<Pending>();
  open([pending](const QVariant& result) {
    if (pending->waiting) emit pending->waiting->given(result);
    else pending->early = result;
  });
  // A signal given before anyone waits for it is lost, so a result that arrived inside `open` is
  // returned here without waiting.
  if (pending->early) co_return *pending->early;
  Result answer;
  // Control does not go back to the event loop between the check above and the co_await, so no
  // dialog can close unnoticed in between.
  pending->waiting = &answer;
  auto wait = qCoro(&answer, &Result::given);
  const QVariant given = co_await std::move(wait);
  co_return given;
}

QCoro::Task<QVariant> AppDialogs::ask(QWidget* context, kits::TyDialog* dialog, bool dismissible) {
  // The captures travel inside `open`, which result() takes by value and so keeps in its coroutine
  // frame.
  return result([context, dialog, dismissible](kits::TyDialog::Completion done) {
    show(context, dialog, std::move(done), dismissible);
  });
}

kits::TyDialog* AppDialogs::confirm(QWidget* context, const QString& cancelLabel, const QString& confirmLabel,
                                 const QString& title, const std::optional<QString>& message,
                                 std::function<void(bool)> done) {
  auto* d = confirmDialog(cancelLabel, confirmLabel, title, message);
  show(context, d, [done = std::move(done)](const QVariant& result) {
    if (done) done(result.isValid() && result.toBool());
  });
  return d;
}

QCoro::Task<bool> AppDialogs::confirm(QWidget* context, QString cancelLabel, QString confirmLabel, QString title,
                                   std::optional<QString> message) {
  auto asked = ask(context, confirmDialog(cancelLabel, confirmLabel, title, message));
  const QVariant answer = co_await std::move(asked);
  co_return answer.isValid() && answer.toBool();
}

}  // namespace vellumo

#include "app_dialogs.moc"
