// The words of the map's views in the language of the window they are in.
#pragma once

#include <QtCore/QString>

#include "l10n/app_localizations.h"
#include "l10n/vellumo_core_localizations.h"

class QObject;

namespace vellumo {

struct MapCatalogues {
  AppLocalizations app;
  VellumoCoreLocalizations core;
  // Those of `context`'s language, English when it has none.
  static MapCatalogues of(const QObject* context);
};

// "Map of connections. … 12 pages."
QString mapSemanticLabel(const AppLocalizations& app, qint64 pageCount);
// The title of a page as the map shows it: the untitled text when empty.
QString mapPageTitle(const VellumoCoreLocalizations& core, const std::string& title);

}  // namespace vellumo
