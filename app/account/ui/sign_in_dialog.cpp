/*
 * Runs the sign-in from inside its own dialog. show() creates the dialog and its content, and
 * waits for the result that the content gives through finish(). The content moves between idle and
 * busy: signInWith() sets busy_, and refresh() turns that into button texts and states. A failed
 * or canceled attempt shows a message and returns to idle, while a successful one goes on to
 * confirmAccountSwitch and closes the dialog with its answer.
 */
#include "account/ui/sign_in_dialog.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>

#include "account/ui/account_actions.h"
#include "account/ui/awaited_dialog.h"
#include "log/diagnostic_log.h"
#include "kits/tessary/ty_text.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "l10n/app_localizations.h"
#include "l10n/orbisk_sync_localizations.h"
#include "platform/task_scope.h"
#include "ui_services/ui/styled_label.h"

namespace vellumo {

namespace {

// The dialog's body: owns the sign-in it starts, so that nothing resumes
// into a dialog that was closed meanwhile.
class SignInContent final : public QWidget {
 public:
  // The texts come from `context`: the dialog joins its window only once
  // it opens.
  SignInContent(kits::TyDialog* dialog, QWidget* context, AccountActions& actions)
      : QWidget(dialog), dialog_(dialog), actions_(actions), sync_(OrbiskSyncLocalizations::of(context)) {
    const auto app = AppLocalizations::of(context);
    const auto& sync = sync_;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* pitch = new StyledLabel(app.accountPitch(), kits::TyText::body, this);
    pitch->setWordWrap(true);
    column->addWidget(pitch);
    google_ = new kits::TyButton(sync.signInWithGoogle(), kits::TyButtonKind::primary, this);
    google_->setObjectName("sign-in-google");
    google_->setOnPressed([this] { scope_.start(signInWith(), "sign_in"); });
    column->addWidget(google_);
#if defined(Q_OS_MACOS)
    auto* note = new StyledLabel(app.signInMacNote(), kits::TyText::captionSecondary, this);
    note->setObjectName("sign-in-apple-note");
    note->setWordWrap(true);
    column->addWidget(note);
#endif
    message_ = new StyledLabel({}, kits::TyText::body, this);
    message_->setObjectName("sign-in-message");
    message_->setWordWrap(true);
    message_->hide();
    column->addWidget(message_);
    dialog->setContent(this);
    dialog->setDismissible(false);
    // A request to close is a cancel when idle and is ignored while a sign-in runs.
    dialog->setDismissHandler([this] {
      if (!busy_) dialog_->finish(false);
    });
    // Comes last because it uses google_, created above.
    refresh();
  }

 private:
  void refresh() {
    const auto& sync = sync_;
    google_->setLabel(busy_ ? sync.signInBusy() : sync.signInWithGoogle());
    google_->setEnabled(!busy_ && actions_.session().googleProvider().isAvailable());
    // While busy, Cancel has no handler and so is disabled, which matches the dismiss handler
    // above.
    setDialogActions(dialog_, {{sync.cancel(), busy_ ? nullptr : std::function<void()>([this] { dialog_->finish(false); }),
                          kits::TyButtonKind::secondary, false}});
  }

  // One attempt, from the press to a message or a closed dialog. busy_ is set before the first
  // wait, so a second press can't start another sign-in beside it.
  QCoro::Task<void> signInWith() {
    if (busy_) co_return;
    busy_ = true;
    message_->hide();
    refresh();
    SignInResult result;
    try {
      result = co_await scope_.await([&] { return actions_.session().signIn(actions_.session().googleProvider()); });
    } catch (const std::exception& error) {
      DiagnosticLog::record("sign_in", error);
      // An exception becomes an ordinary failed status and takes the same path to the message as a
      // failure that was returned.
      result.status = SignInStatus::failed;
    }
    if (result.status == SignInStatus::ok) {
      // busy_ stays set during this question, so the dialog underneath can't be canceled before
      // the answer is known.
      const bool stays = co_await scope_.await([&] { return actions_.confirmAccountSwitch(dialog_); });
      dialog_->finish(stays);
      co_return;
    }
    busy_ = false;
    // The dialog can serve as the context for texts here, as it is open by now. The constructor
    // had to use the caller's widget.
    message_->setText(SignInDialog::messageFor(dialog_, result.status).value_or(QString()));
    message_->show();
    refresh();
  }

  kits::TyDialog* dialog_;
  AccountActions& actions_;
  kits::TyButton* google_ = nullptr;
  StyledLabel* message_ = nullptr;
  // Kept as a member for refresh(), which first runs before the dialog has joined a window.
  OrbiskSyncLocalizations sync_;
  bool busy_ = false;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace

std::optional<QString> SignInDialog::messageFor(const QObject* context, SignInStatus status) {
  const auto sync = OrbiskSyncLocalizations::of(context);
  switch (status) {
    case SignInStatus::ok:
      return std::nullopt;
    case SignInStatus::canceled:
      return sync.signInCanceled();
    case SignInStatus::notConfigured:
      return sync.signInNotAvailable(sync.providerGoogle());
    case SignInStatus::offline:
      return sync.signInOffline();
    case SignInStatus::keychainUnavailable:
      return sync.signInNoKeychain();
    // Leaves the switch for the general failure text, which also covers a value outside the enum.
    case SignInStatus::failed:
      break;
  }
  return sync.signInFailed();
}

QCoro::Task<bool> SignInDialog::show(QWidget* context, AccountActions& actions) {
  auto* dialog = new kits::TyDialog(AppLocalizations::of(context).signInDialogTitle(), kits::TyDialogSize::medium);
  // The pointer isn't kept: the dialog is the Qt parent and owns the content, which installs
  // itself in its constructor.
  new SignInContent(dialog, context, actions);
  auto asking = awaitDialog(context, dialog, false);
  const std::optional<QVariant> answer = co_await std::move(asking);
  co_return answer && answer->toBool();
}

}  // namespace vellumo
