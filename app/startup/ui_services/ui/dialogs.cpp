/*
 * Opens dialogs and delivers their result either to a callback or to a waiting coroutine. Both
 * ways go through show(), which sets whether the dialog can be dismissed before opening it. The
 * two confirm() overloads share one two-button dialog whose buttons finish it with false or true,
 * and both treat a missing result as a refusal.
 */
#include "startup/ui_services/ui/dialogs.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoroSignal>

#include <memory>

#include "kits/tessary/ui/ty_button.h"

namespace vellumo {
namespace {

// Carries a dialog's result to the coroutine that waits for it.
class Answer final : public QObject {
  Q_OBJECT
 signals:
  // A signal, so that qCoro can await it; its argument becomes the awaited value.
  void given(QVariant result);
};

// Only builds the dialog; the caller still has to open it. Without a message the dialog shows just
// its title and buttons.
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

void Dialogs::show(QWidget* context, kits::TyDialog* dialog, kits::TyDialog::Completion completion,
                   bool dismissible) {
  dialog->setDismissible(dismissible);
  kits::TyDialog::open(context, dialog, std::move(completion));
}

kits::TyDialog* Dialogs::confirm(QWidget* context, const QString& cancelLabel, const QString& confirmLabel,
                                 const QString& title, const std::optional<QString>& message,
                                 std::function<void(bool)> done) {
  auto* d = confirmDialog(cancelLabel, confirmLabel, title, message);
  // An invalid result, from a dialog that ended without an answer, reports false. `done` may run
  // before confirm() returns.
  show(context, d, [done = std::move(done)](const QVariant& result) {
    if (done) done(result.isValid() && result.toBool());
  });
  return d;
}

QCoro::Task<QVariant> Dialogs::result(QWidget* context, kits::TyDialog* dialog, bool dismissible) {
  // The completion may run inside show() itself (a window that is going)
  // or after this coroutine has been dropped: it shares only this state.
  struct Pending {
    // The result when it came before anyone was waiting.
    std::optional<QVariant> early;
    // Points at a local of the coroutine and clears itself when that is destroyed, so a late
    // result is stored unread instead of being emitted on a dead object.
    QPointer<Answer> waiting;
  };
  auto pending = std::make_shared<Pending>();
  show(context, dialog, [pending](const QVariant& result) {
    if (pending->waiting) emit pending->waiting->given(result);
    else pending->early = result;
  }, dismissible);
  // Has to be checked before waiting: a completion that has already run will not emit, and the
  // wait would never end.
  if (pending->early) co_return *pending->early;
  Answer answer;
  // From here on the completion emits the signal instead of storing the result.
  pending->waiting = &answer;
  auto wait = qCoro(&answer, &Answer::given);
  QVariant given = co_await std::move(wait);
  co_return given;
}

QCoro::Task<bool> Dialogs::confirm(QWidget* context, QString cancelLabel, QString confirmLabel, QString title,
                                   std::optional<QString> message) {
  auto waiting = result(context, confirmDialog(cancelLabel, confirmLabel, title, message));
  const QVariant answer = co_await std::move(waiting);
  co_return answer.isValid() && answer.toBool();
}

}  // namespace vellumo

#include "dialogs.moc"
