// The keyboard shortcuts sheet's data and its filter: a case-insensitive
// match of the typed text (trimmed) against the descriptions only; groups
// left without entries are dropped.
#pragma once
#include <QtCore/QString>
#include <vector>

#include "kits/tessary/ty_shortcut.h"

namespace vellumo::kits {

struct TyShortcutEntry {
  QString label;
  TyShortcut shortcut;
};

struct TyShortcutGroup {
  QString title;
  std::vector<TyShortcutEntry> entries;

  static std::vector<TyShortcutGroup> filter(const std::vector<TyShortcutGroup>& groups, const QString& text);
};

}  // namespace vellumo::kits
