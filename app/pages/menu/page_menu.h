// PageMenu: the one list of actions offered for a page, wherever it is
// shown: the page screen's header, the sidebar's tree and pinned rows, and
// other page lists. Built each time the menu opens from the page record the
// caller holds; it holds no state, and every entry runs a page action or
// opens the page.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kits/tessary/ty_menu_entry.h"
#include "pages/open_beside.h"
#include "store/pages/page.h"

namespace vellumo {

class PageActions;

enum class PageMenuOrigin { header, list, pinned, tree };

// The labels, from the app catalogue of the current language.
struct PageMenuTexts {
  QString open, openInNewTab, openToTheSide, noRoomBeside, onlyBesidePage, newSubpage, newEntry, pin, unpin,
      moveTo, duplicate, copyLink, saveAsTemplate, info, openInMap, fullWidth, tableOfContents, archive,
      unarchive, moveToTrash, moveUp, moveDown;
};

// How the menu reaches the workspace; the window's root sets them.
struct PageMenuHooks {
  // The workspace's navigator; without it nothing opens.
  struct Navigation {
    std::function<void(const Page&)> open;          // in the current pane
    std::function<void(const Page&)> openInNewTab;  // a new tab behind the current one
    std::function<void(const Page&)> openBeside;    // a new pane beside the current one
    std::function<void(const Page&)> openInMap;     // the map centred on the page
    std::function<std::optional<OpenBesideBlock>(const Page&)> besideBlock;
  };
  std::optional<Navigation> navigation;
  std::function<void(const Page&)> info;        // none: Info is disabled
  std::function<void(const Page&)> moveTo;      // asks where to, then moves
  std::function<void(const Page&)> newEntry;    // a new entry of the collection, opened
  std::function<bool(const std::string& uid)> showsContents;  // the page shows its table of contents
  std::function<void(const std::string& uid)> toggleContents;
};

struct PageMenuRequest {
  QPointer<QObject> view;
  Page page;
  PageMenuOrigin origin = PageMenuOrigin::list;
  std::vector<std::string> siblings;            // the uids shown around the page, in order
  std::vector<kits::TyMenuEntry> extraEntries;  // the caller's own
};

struct PageMenu {
  static std::vector<kits::TyMenuEntry> buildItems(PageActions& actions, const PageMenuHooks& hooks,
                                                   const PageMenuTexts& texts, const PageMenuRequest& request);
};

}  // namespace vellumo
