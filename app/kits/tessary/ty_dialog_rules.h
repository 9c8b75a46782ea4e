// The rules of the kit's dialogs that need no window: the width class, where
// Enter goes, and the percentage text of the progress panel.
#pragma once
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <functional>
#include <optional>

namespace vellumo::kits {

enum class TyDialogSize { small, medium, large };

struct TyDialogBox {
  double minWidth = 0, maxWidth = 0, maxHeight = 0;
};

// What holds the focus when Enter is pressed inside a dialog.
enum class TyFocusKind { nothing, singleLineEditor, multiLineEditor, focusableControl };

struct TyDialogRules {
  static double width(TyDialogSize size);
  // At most W wide, exactly W when W < screen width − 48; at most the screen
  // height − 48 high.
  static TyDialogBox box(TyDialogSize size, const QSizeF& screen);
  // True when Enter runs the default action: there is one with a callback,
  // and the focus is in no multi-line editor and on no other control.
  static bool enterRunsDefault(bool hasDefaultWithCallback, TyFocusKind focus);
  // "45%" for 0.45 in the number format of `localeName` when the ICU data
  // knows the locale; else `fallback` of the rounded whole number. Not a
  // number counts as 0; values are clamped to 0..1.
  static QString percentText(double progress, const QString& localeName,
                             const std::function<QString(int)>& fallback);
};

}  // namespace vellumo::kits
