// BlockMenuTexts: what the block gutter and its options menu show, in one
// language.
#pragma once

#include <array>

#include <QString>

#include "l10n/app_localizations.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {

struct BlockMenuTexts {
  QString addBlock, blockOptions, turnInto, moveUp, moveDown, duplicate, remove;
  // A callout's colour: the submenu, "None", then the seven annotation
  // colours in their order (yellow … gray).
  QString color, noColor;
  std::array<QString, 7> colorNames;
  // A code block's language submenu and its line wrapping.
  QString language, noLanguage, wrapLines;

  static BlockMenuTexts of(const VellumoCoreLocalizations& core, const AppLocalizations& app);
  static BlockMenuTexts english();
};

}  // namespace vellumo
