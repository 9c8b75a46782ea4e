// The full-pane page lists as the workspace builds them for a pane: the
// trash (TrashRoute), the archive (ArchiveRoute) and the recently opened
// pages (RecentRoute). Each pane owns its list holder, subscribed for as
// long as the pane exists, and takes its texts from the catalogues of the
// window it is shown in.
//
//   PaneContent* pane = makeTrashPane(deps, toolbar, paneArea);
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "l10n/app_localizations.h"
#include "l10n/tessary_localizations.h"
#include "l10n/vellumo_core_localizations.h"
#include "pages/menu/page_menu.h"
#include "ui_services/ui/pane_toolbar.h"
#include "store/pages/page.h"

class QObject;

namespace vellumo {

class ActionHost;
class AppDatabase;
class Clock;
class PageActions;
class PurgeTrash;

// Borrowed: all must outlive the panes built with them.
struct PageListPaneDeps {
  AppDatabase& database;
  PageActions& actions;  // the window's, with its hooks
  const Clock& clock;
  ActionHost& host;  // the window's notices
  // Opens a page in the pane that shows the list.
  std::function<void(const Page&)> openPage;
  // The recent rows' page menu reaches the workspace through these.
  PageMenuHooks menuHooks;
  // Deleting from the trash for good; a fresh one from the container.
  std::function<std::shared_ptr<PurgeTrash>()> purgeTrash;
};

PaneContent* makeTrashPane(const PageListPaneDeps& deps, const PaneToolbar& toolbar, QWidget* parent);
PaneContent* makeArchivePane(const PageListPaneDeps& deps, const PaneToolbar& toolbar, QWidget* parent);
PaneContent* makeRecentPane(const PageListPaneDeps& deps, const PaneToolbar& toolbar, QWidget* parent);

// The catalogues the page screens take their texts from, those of
// `context`'s language (English when it has none).
struct PageCatalogues {
  AppLocalizations app;
  VellumoCoreLocalizations core;
  TessaryLocalizations kit;
};
PageCatalogues pageCataloguesOf(const QObject* context);

// The recent pages' title, which also names a tab that shows them.
QString recentPagesTitle(const AppLocalizations& app);
// The page menu's labels in a language.
PageMenuTexts pageMenuTexts(const AppLocalizations& app);

}  // namespace vellumo
