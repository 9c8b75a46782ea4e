#include "startup/ui_services/ui/dialogs.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoroSignal>

#include <memory>

#include "kits/tessary/ui/ty_button.h"

namespace vellumo {
namespace {

// Carries a confirmation's answer to the coroutine that waits for it.
class Answer final : public QObject {
  Q_OBJECT
 signals:
  void given(bool yes);
};

// Carries a dialog's result to the coroutine that waits for it.
class Result final : public QObject {
  Q_OBJECT
 signals:
  void given(QVariant result);
};

}  // namespace

void Dialogs::show(QWidget* context, kits::TyDialog* dialog, kits::TyDialog::Completion completion,
                   bool dismissible) {
  dialog->setDismissible(dismissible);
  kits::TyDialog::open(context, dialog, std::move(completion));
}

QCoro::Task<QVariant> Dialogs::ask(QWidget* context, kits::TyDialog* dialog, bool dismissible) {
  // The completion may run inside show() (a window that is going) or after
  // this coroutine has been dropped: it shares only this state.
  struct Pending {
    std::optional<QVariant> early;
    QPointer<Result> waiting;
  };
  auto pending = std::make_shared<Pending>();
  show(
      context, dialog,
      [pending](const QVariant& result) {
        if (pending->waiting) emit pending->waiting->given(result);
        else pending->early = result;
      },
      dismissible);
  if (pending->early) co_return *pending->early;
  Result answer;
  pending->waiting = &answer;
  auto wait = qCoro(&answer, &Result::given);
  const QVariant result = co_await std::move(wait);
  co_return result;
}

kits::TyDialog* Dialogs::confirm(QWidget* context, const QString& cancelLabel, const QString& confirmLabel,
                                 const QString& title, const std::optional<QString>& message,
                                 std::function<void(bool)> done) {
  auto* d = new kits::TyDialog(title, kits::TyDialogSize::small);
  if (message) d->setMessage(*message);
  d->setShowClose(true);
  d->setActions({{cancelLabel, [d] { d->finish(false); }, kits::TyButtonKind::secondary, false},
                 {confirmLabel, [d] { d->finish(true); }, kits::TyButtonKind::primary, true}});
  show(context, d, [done = std::move(done)](const QVariant& result) {
    if (done) done(result.isValid() && result.toBool());
  });
  return d;
}

QCoro::Task<bool> Dialogs::confirm(QWidget* context, QString cancelLabel, QString confirmLabel, QString title,
                                   std::optional<QString> message) {
  // The completion may run inside confirm() itself (a window that is going)
  // or after this coroutine has been dropped: it shares only this state.
  struct Pending {
    std::optional<bool> early;
    QPointer<Answer> waiting;
  };
  auto pending = std::make_shared<Pending>();
  confirm(context, cancelLabel, confirmLabel, title, message, [pending](bool yes) {
    if (pending->waiting) emit pending->waiting->given(yes);
    else pending->early = yes;
  });
  if (pending->early) co_return *pending->early;
  Answer answer;
  pending->waiting = &answer;
  auto wait = qCoro(&answer, &Answer::given);
  const bool yes = co_await std::move(wait);
  co_return yes;
}

}  // namespace vellumo

#include "dialogs.moc"
