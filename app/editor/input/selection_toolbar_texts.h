// SelectionToolbarTexts: what the selection toolbar and the link popover
// show, in one language.
#pragma once

#include <QString>

#include "l10n/app_localizations.h"
#include "l10n/tessary_localizations.h"

namespace vellumo {

struct SelectionToolbarTexts {
  QString label;  // the toolbar's accessible name
  QString bold, italic, underline, strike, code, highlight, link, turnInto;
  // The link popover.
  QString linkTitle, linkHint, address, text, invalidAddress, apply, remove;

  static SelectionToolbarTexts of(const AppLocalizations& app, const TessaryLocalizations& kit);
  static SelectionToolbarTexts english();
};

}  // namespace vellumo
