/*
 * Guards editing with one flag that both methods test first, so a repeated begin() or finish() has
 * no effect.
 */
#include "kits/tessary/ty_inline_edit.h"

namespace vellumo::kits {

bool TyInlineEdit::begin(bool readOnly) {
  if (readOnly || editing_) return false;
  editing_ = true;
  return true;
}

std::optional<QString> TyInlineEdit::finish(bool save, const QString& fieldText, const QString& currentText) {
  if (!editing_) return std::nullopt;
  editing_ = false;
  const QString next = fieldText.trimmed();
  // An emptied field returns an empty string, which differs from nullopt.
  if (save && next != currentText.trimmed()) return next;
  return std::nullopt;
}

}  // namespace vellumo::kits
