// The page actions' two small dialogs, shown modally over the window of
// their context; a click outside dismisses them.
//
//   std::optional<QString> name = co_await TextPrompt::show(view, "Rename", "Name", "Rename option", "Done");
//   const bool leave = co_await ConfirmDialog::show(view);
#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

#include "kits/tessary/ui/ty_dialog.h"

class QWidget;

namespace vellumo {

// Opens a dialog through `open`, which hands the completion on, and waits
// for its result (invalid when closed without one).
QCoro::Task<QVariant> dialogResult(std::function<void(kits::TyDialog::Completion)> open);

struct TextPrompt {
  static constexpr const char* kFieldKey = "property-option-field";

  // A one-line field (hint `fieldLabel`) holding `initialText` with the
  // cursor at its end; Cancel, and `confirmLabel`, enabled only while the
  // trimmed text is not empty. The trimmed text, or none when cancelled,
  // dismissed or empty.
  static QCoro::Task<std::optional<QString>> show(QWidget* context, QString confirmLabel, QString fieldLabel,
                                                  QString title, QString initialText = {});
};

struct ConfirmDialog {
  // "Leave without saving?": true only when the user chose to leave; false
  // when they keep editing or dismiss it.
  static QCoro::Task<bool> show(QWidget* context);
};

}  // namespace vellumo
