// SlashItemText: the label and keyword aliases of one slash action in the
// current language, as the menu shows and filters them.
#pragma once

#include <QString>

#include "editor/input/slash_action.h"
#include "l10n/app_localizations.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {

struct SlashItemText {
  QString label;
  QString aliases;  // comma-separated

  static SlashItemText of(const VellumoCoreLocalizations& core, const AppLocalizations& app, SlashAction action);
  static QString sectionLabel(const VellumoCoreLocalizations& core, SlashSection section);
};

}  // namespace vellumo
