// InlineMenuTexts: what the "/" and "[[" menus show, in one language.
#pragma once

#include <QString>

#include "editor/input/mention_menu_state.h"
#include "editor/input/slash_menu_state.h"
#include "l10n/app_localizations.h"
#include "l10n/vellumo_core_localizations.h"

namespace vellumo {

struct InlineMenuTexts {
  SlashMenuState::TextLookup slashItem;
  SlashMenuState::SectionLookup slashSection;
  QString slashNoMatch;
  QString slashLabel;  // the slash panel's accessible name
  MentionMenuTexts mention;
  QString mentionLabel;  // the page-link panel's accessible name

  static InlineMenuTexts of(const VellumoCoreLocalizations& core, const AppLocalizations& app);
  static InlineMenuTexts english();
};

}  // namespace vellumo
