// TyAboutDialog: the application's About panel: logo, name, tagline,
// version lines, footer and a Close button that Enter and Escape also use.
#pragma once
#include <QtCore/QStringList>

#include "kits/tessary/ui/ty_dialog.h"

namespace vellumo::kits {

struct TyAboutDialog {
  struct Texts {
    QString appName, tagline, version;
    QStringList details;
    QString footer;
  };
  // `logo` is drawn in a 64 × 64 box (ownership taken; may be null).
  static TyDialog* open(QWidget* opener, QWidget* logo, const Texts& texts);
};

}  // namespace vellumo::kits
