/*
 * Turns the licence registry into one column, a heading of package names above each licence text,
 * and opens it as a large dialog that can be dismissed.
 */
#include "settings/ui/dialog/licenses_dialog.h"

#include <QtWidgets/QVBoxLayout>

#include "kits/runtime/license_registry.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "l10n/app_localizations.h"
#include "settings/ui/dialog/settings_rows.h"

namespace vellumo::LicensesDialog {

void open(QWidget* opener) {
  if (!opener) return;
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("settings-licenses"));
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  // The gap goes before each entry except the first, so three entries get two gaps and no space is
  // left over at either end.
  bool first = true;
  for (const kits::LicenseEntry& entry : kits::LicenseRegistry::entries()) {
    if (!first) column->addSpacing(12);
    first = false;
    column->addWidget(SettingsRows::heading(entry.packages.join(QStringLiteral(", ")), list));
    column->addWidget(SettingsRows::caption(entry.text, list));
  }
  auto* dialog = new kits::TyDialog(AppLocalizations::of(opener).licenses(), kits::TyDialogSize::large);
  dialog->setObjectName(QStringLiteral("settings-licenses-dialog"));
  dialog->setContent(list);
  dialog->setShowClose(true);
  dialog->setDismissible(true);
  kits::TyDialog::open(opener, dialog);
}

}  // namespace vellumo::LicensesDialog
