// BackupPasswordDialog: "Protect with a password?" before a backup. Two
// choices, no password or a password typed twice (at least 8 characters,
// counted as code points, and the same both times).
//
// UI thread only; nothing blocks: ask() completes when the dialog closes.
#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

#include "backup/backup_crypto.h"
#include "kits/tessary/ui/ty_dialog.h"

namespace vellumo {

class AppLocalizations;
namespace kits {
class TyRadio;
class TyTextField;
}  // namespace kits

struct BackupPasswordChoice {
  std::optional<BackupPassword> password;  // none: a backup anyone can open
};

class BackupPasswordDialog final : public kits::TyDialog {
 public:
  static constexpr int kMinimumLength = 8;

  explicit BackupPasswordDialog(const QObject* textsContext);

  // Shows the dialog over `context` and gives the choice, or none when it
  // was cancelled.
  static QCoro::Task<std::optional<BackupPasswordChoice>> ask(QWidget* context);

  // What stops `password` with `confirmation`, or none.
  static std::optional<QString> problemWith(const AppLocalizations& texts, const QString& password,
                                            const QString& confirmation);

  void choosePassword(bool withPassword);
  // Closes with the choice when it holds, else shows what is wrong.
  void confirm();
  // What the dialog closed with; shared, so it outlives the dialog.
  std::shared_ptr<const std::optional<BackupPasswordChoice>> choice() const { return choice_; }

  kits::TyRadio* withoutPasswordChoice() const { return without_; }
  kits::TyRadio* withPasswordChoice() const { return with_; }
  kits::TyTextField* passwordField() const { return password_; }
  kits::TyTextField* confirmationField() const { return confirmation_; }

 private:
  bool withPassword_ = false;
  std::shared_ptr<std::optional<BackupPasswordChoice>> choice_ =
      std::make_shared<std::optional<BackupPasswordChoice>>();
  kits::TyRadio* without_;
  kits::TyRadio* with_;
  QWidget* passwordPart_;
  kits::TyTextField* password_;
  kits::TyTextField* confirmation_;
};

}  // namespace vellumo
