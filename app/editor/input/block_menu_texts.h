// BlockMenuTexts: what the block gutter and its options menu show, in one
// language.
#pragma once

#include <QString>

#include "l10n/app_localizations.h"

namespace vellumo {

struct BlockMenuTexts {
  QString addBlock, blockOptions, turnInto, moveUp, moveDown, duplicate, remove;

  static BlockMenuTexts of(const AppLocalizations& app);
  static BlockMenuTexts english();
};

}  // namespace vellumo
