/*
 * Wraps the cover picker in a dialog and passes the chosen file out as the dialog's result. The
 * picker's callback finishes the dialog with the path as text, and the callback given to open
 * turns that text back into a path for done.
 */
#include "pages/ui/cover_dialog.h"

#include <QPointer>
#include <QVariant>

#include "kits/tessary/ui/ty_dialog.h"

namespace vellumo {

kits::TyDialog* CoverDialog::show(QWidget* opener, std::optional<std::string> currentCover,
                                  CoverPickerSources sources,
                                  std::function<void(std::optional<std::filesystem::path>)> done,
                                  CoverPickerTexts texts) {
  auto* dialog = new kits::TyDialog(kTitle, kits::TyDialogSize::large);
  dialog->setObjectName(QStringLiteral("cover-dialog"));
  QPointer<kits::TyDialog> guard(dialog);
  auto* picker = new CoverImagePicker(std::move(currentCover), std::move(sources), std::move(texts),
                                      [guard](std::filesystem::path framed) {
                                        if (guard) guard->finish(QString::fromStdString(framed.string()));
                                      });
  dialog->setContent(picker);
  dialog->setShowClose(true);
  dialog->setInitialFocus(picker);
  kits::TyDialog::open(opener, dialog, [done = std::move(done)](const QVariant& result) {
    if (!done) return;
    // An empty path counts as no cover too, so done gets none instead of a path that names no
    // file.
    if (!result.isValid() || result.toString().isEmpty()) {
      done(std::nullopt);
      return;
    }
    done(std::filesystem::path(result.toString().toStdString()));
  });
  return dialog;
}

}  // namespace vellumo
