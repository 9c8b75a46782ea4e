/*
 * Derives display strings, icons and keys from the tabs' state without keeping anything of its
 * own. The page texts and icons rest on one lookup, whose result has three cases: no record
 * watched, a record whose page is gone, and a page. A tab's label and the window's title both
 * start from the title of the active pane's route and then add a count, a frame or a fallback. The
 * set of shown uids and the content key read the routes alone, without the page records.
 */
#include "shell/workspace_titles.h"

namespace vellumo::WorkspaceShell {
namespace {

// Trimming serves the test alone: a title of spaces becomes the untitled text, while " Notes "
// keeps its spaces.
QString titleOrUntitled(const Page& page, const ShellTexts& texts) {
  const QString title = QString::fromStdString(page.title);
  return title.trimmed().isEmpty() ? texts.core.untitledPageTitle() : title;
}

// Null means that nothing is watched under the uid, or that there is no uid; a pointer to an empty
// optional means a record without a page. Callers must test both levels before they read the page.
// The pointer leads into `tabs.pages`, so it must not outlive that entry.
const std::optional<Page>* watchedRecord(const TabsState& tabs, const std::optional<std::string>& uid) {
  if (!uid) return nullptr;
  const auto found = tabs.pages.find(*uid);
  return found == tabs.pages.end() ? nullptr : &found->second;
}

// Only values with the "fw:" prefix are looked up: "fw:clock" asks the icon set for "clock", and a
// value without the prefix gives none, which leaves the caller its fallback.
std::optional<kits::FwIcons> kitIconOf(const std::optional<std::string>& value) {
  static const QString prefix = QStringLiteral("fw:");
  if (!value) return std::nullopt;
  const QString text = QString::fromStdString(*value);
  if (!text.startsWith(prefix)) return std::nullopt;
  return kits::FwIconSet::fromName(text.mid(prefix.size()));
}

}  // namespace

QString routeTitle(const TabRoute& route, const TabsState& tabs, const ShellTexts& texts) {
  switch (route.kind()) {
    case TabRouteKind::page:
    case TabRouteKind::collection: {
      const auto* record = watchedRecord(tabs, route.uid());
      if (!record) return {};
      if (!*record) return texts.app.pageNoLongerExists();
      return titleOrUntitled(**record, texts);
    }
    case TabRouteKind::map: return mapTitle(route, tabs, texts);
    case TabRouteKind::recent: return texts.app.recentPages();
    case TabRouteKind::archive: return texts.app.archivedTitle();
    case TabRouteKind::trash: return texts.app.trashTitle();
    case TabRouteKind::newTab: return texts.tessary.newTab();
  }
  return {};
}

QString mapTitle(const TabRoute& route, const TabsState& tabs, const ShellTexts& texts) {
  const auto* record = watchedRecord(tabs, route.centerUid());
  if (!record || !*record) return texts.app.mapTitle();
  return texts.app.connectionsOf(titleOrUntitled(**record, texts));
}

QString activeRouteTitle(const WorkspaceTab& tab, const TabsState& tabs, const ShellTexts& texts) {
  return routeTitle(tab.currentRoute(), tabs, texts);
}

QString tabLabel(const WorkspaceTab& tab, const TabsState& tabs, const ShellTexts& texts) {
  const QString title = activeRouteTitle(tab, tabs, texts);
  const auto panes = tab.panes().size();
  // The count names the further panes, not the total: three panes pass 2, and a single pane shows
  // the bare title.
  return panes >= 2 ? texts.app.tabTitleWithCount(title, qint64(panes - 1)) : title;
}

QString windowTitle(const TabsState& tabs, const ShellTexts& texts) {
  const QString appName = QStringLiteral("Vellumo");
  const WorkspaceTab* tab = tabs.activeTab();
  // The new tab route has a title of its own, so it is caught here by its kind; the empty-title
  // test below would let it through.
  if (!tab || tab->currentRoute().kind() == TabRouteKind::newTab) return appName;
  const QString title = activeRouteTitle(*tab, tabs, texts);
  return title.isEmpty() ? appName : texts.app.windowTitle(title);
}

kits::FwIcons routeIcon(const TabRoute& route, const TabsState& tabs) {
  using kits::FwIcons;
  switch (route.kind()) {
    case TabRouteKind::page:
    case TabRouteKind::collection: {
      const auto* record = watchedRecord(tabs, route.uid());
      const Page* page = record && *record ? &**record : nullptr;
      if (page) {
        if (auto own = kitIconOf(page->icon)) return *own;
      }
      // A page that is there decides by what it is, even against the route's kind: a page route to
      // a collection draws the collection icon. The route's kind counts only while no page is at
      // hand.
      const bool collection = page ? page->isCollection() : route.kind() == TabRouteKind::collection;
      return collection ? FwIcons::collection : FwIcons::fileText;
    }
    case TabRouteKind::recent: return FwIcons::clock;
    case TabRouteKind::archive: return FwIcons::archive;
    case TabRouteKind::trash: return FwIcons::trashCan;
    case TabRouteKind::map: return FwIcons::graph;
    case TabRouteKind::newTab: return FwIcons::plusSquare;
  }
  return FwIcons::fileText;
}

std::set<std::string> shownUids(const TabsState& tabs) {
  std::set<std::string> uids;
  for (const WorkspaceTab& tab : tabs.tabs) {
    for (const TabPane& pane : tab.panes()) {
      if (auto uid = pane.history.current().uid()) uids.insert(*uid);
    }
  }
  return uids;
}

QString contentKey(const TabRoute& route) {
  QString text = QStringLiteral("content-{");
  bool first = true;
  // The ordered JSON keeps its fields in the order they were written, so equal normalized routes
  // give equal keys.
  const nlohmann::ordered_json json = route.normalized().toJson();
  for (auto entry = json.begin(); entry != json.end(); ++entry) {
    const auto& value = entry.value();
    if (!first) text += QStringLiteral(", ");
    first = false;
    // Strings go in bare, since dump() would put quotes around them; other values are written as
    // JSON, such as true or 3.
    const std::string shown = value.is_string() ? value.get<std::string>() : value.dump();
    text += QString::fromStdString(entry.key()) + QStringLiteral(": ") + QString::fromStdString(shown);
  }
  return text + QLatin1Char('}');
}

}  // namespace vellumo::WorkspaceShell
