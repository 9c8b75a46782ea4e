// EraseAllDialog: "Erase everything?", with "Back up first" and a field in
// which the user types the confirmation word; the erase button works only
// while the field holds that word (surrounding spaces and letter case do
// not matter).
#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

#include "kits/tessary/ui/ty_dialog.h"

namespace vellumo {

namespace kits {
class TyButton;
class TyTextField;
}  // namespace kits

// Text form "EraseAllChoice." + the value's name.
enum class EraseAllChoice { backupFirst, erase };

class EraseAllDialog final : public kits::TyDialog {
 public:
  explicit EraseAllDialog(const QObject* textsContext);

  // Shows the dialog over `context`; none when it was cancelled.
  static QCoro::Task<std::optional<EraseAllChoice>> ask(QWidget* context);

  // Whether `typed` confirms: trimmed and upper-cased, it is `word` upper-cased.
  static bool confirms(const QString& typed, const QString& word);

  kits::TyButton* backupFirstButton() const { return backupFirst_; }
  kits::TyTextField* wordField() const { return field_; }
  kits::TyButton* eraseButton() const;

 private:
  void sync();
  QString word_;
  kits::TyButton* backupFirst_;
  kits::TyTextField* field_;
};

}  // namespace vellumo
