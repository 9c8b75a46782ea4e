// Pictures of the quick-search palette (the empty field, results, results
// under filters, nothing found) and of the keyboard shortcuts dialog, in
// the light and dark default themes, saved into the folder given as the
// first argument. Not a test: for looking at.
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <map>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_config.h"
#include "kits/tessary/palette/ui/ty_command_palette.h"
#include "kits/tessary/palette/ui/ty_command_palette_route.h"
#include "kits/tessary/ui/ty_shortcuts_dialog.h"
#include "l10n/locale.h"
#include "platform/clock.h"
#include "platform/preference_store.h"
#include "platform/timer_source.h"
#include "search/recent_searches.h"
#include "search/search_controller.h"
#include "search/search_source.h"
#include "search/ui/search_palette.h"
#include "shell/ui/shortcuts_dialog.h"
#include "shell/workspace_menu_bar.h"

using namespace vellumo;
using namespace vellumo::kits;

namespace {

// Runs a nested event loop instead of sleeping, so that timers, coroutines resumed from events and
// repaints go on during the wait.
void wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Keeps the preferences in memory, so a run neither reads nor changes stored ones. The keys and
// values are taken by value, which places them in the coroutine's frame and keeps them valid
// however long the caller's strings live.
class MemoryPreferences final : public PreferenceStore {
 public:
  QCoro::Task<std::optional<std::string>> read(std::string key) override {
    auto it = values.find(key);
    co_return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  QCoro::Task<void> write(std::string key, std::string value) override {
    values[key] = std::move(value);
    co_return;
  }
  QCoro::Task<void> remove(std::string key) override {
    values.erase(key);
    co_return;
  }
  // Open to main, which fills in the recent searches directly.
  std::map<std::string, std::string> values;
};

Page makePage(std::string uid, std::string title, PageKind kind = PageKind::page) {
  Page p;
  p.uid = std::move(uid);
  p.title = std::move(title);
  p.kind = kind;
  return p;
}

SearchResult result(std::string uid, std::string title, std::vector<MatchRange> ranges,
                    std::optional<SearchSnippet> snippet, int more = 0, bool archived = false) {
  SearchResult r;
  r.pageUid = std::move(uid);
  r.title = std::move(title);
  r.titleRanges = std::move(ranges);
  r.snippet = std::move(snippet);
  r.moreHits = more;
  r.archived = archived;
  return r;
}

// The snippet of a block with its first "garden" matched.
SearchSnippet snippet(const char* text, int start, std::string block) {
  const QString t = QString::fromUtf8(text);
  // The position is looked up in the decoded text, because ranges count QString units and not
  // UTF-8 bytes. The search is case-sensitive and gives -1 without a match, so each text passed in
  // must contain "garden" in lower case.
  const int at = int(t.indexOf(QStringLiteral("garden")));
  // Six is the length of "garden", so a match at 0 gives the range {0, 6}.
  return SearchSnippet{t, start, {{at, at + 6}}, std::move(block), std::nullopt};
}

// Answers with fixed data and no delay, so each run shows the same rows. Of the filters, only
// includeArchived changes the answer.
class ShotSource final : public SearchSource {
 public:
  QCoro::Task<SearchPage> page(QString query, SearchFilters filters, int) override {
    SearchPage out;
    // Every query but "garden" finds nothing, which is what the shot for an empty result relies
    // on.
    if (query.trimmed() != "garden") co_return out;
    // Each row shows a different form: a title and snippet hit with further matches, a mention
    // without ranges, an empty title with mixed scripts, and a hit in the title alone. The title
    // ranges are written by hand and must move with the titles: in "Community garden meeting" the
    // match starts at 10 and ends at 16.
    out.results = {
        result("p1", "Garden plans for spring", {{0, 6}},
               snippet("Sow the tomatoes indoors in March, then move the garden beds\tonce the frost is over.", 120, "b1"),
               3),
        result("p2", "Community garden meeting", {{10, 16}},
               snippet("Agenda: water rota, the new compost bins and who looks after the garden in August.", 0, "b2"),
               1),
        result("p3", "Weekly review", {}, SearchSnippet{"See [[Garden plans for spring]]", 0, {}, "b3", QString("Garden plans for spring")}),
        result("p4", "", {}, SearchSnippet{"garden 東京都の庭園めぐり", 0, {{0, 6}}, "b4", std::nullopt}),
        result("p5", "Old garden notes", {{4, 10}}, std::nullopt, 0, !filters.includeArchived ? false : true),
    };
    if (filters.includeArchived) out.results.back().archived = true;
    co_return out;
  }
  QCoro::Task<std::vector<PageWithPath>> pagesWithPaths(std::vector<std::string> uids) override {
    std::vector<PageWithPath> out;
    for (const auto& uid : uids) {
      // The page's own title is left empty, while the title of the hit is already in its
      // SearchResult.
      Page p = makePage(uid, "");
      if (uid == "p2") p.icon = "fw:star";
      // Gives a path of two levels, a path of one level and no path, so the rows show all three
      // forms. One entry is returned per uid, in the order asked for.
      out.emplace_back(p, uid == "p1"   ? std::vector<std::string>{"Home", "Projects"}
                          : uid == "p4" ? std::vector<std::string>{"Travel"}
                                        : std::vector<std::string>{});
    }
    co_return out;
  }
  QCoro::Task<std::vector<PageWithPath>> recentlyVisited(int) override {
    // The limit is ignored. The three pages cover no path, a collection inside a path and a deeper
    // path.
    co_return std::vector<PageWithPath>{{makePage("r1", "Reading list"), {}},
                                        {makePage("r2", "Books", PageKind::collection), {"Home"}},
                                        {makePage("r3", "Project notes"), {"Home", "Projects"}}};
  }
};

// One instance serves all shots, so whatever a shot writes to the preferences is still there for
// the next. The order of the members matters: preferences must come before recent, which is built
// on it and destroyed before it.
struct World {
  SystemClock& clock = SystemClock::instance();
  QtTimerSource timers;
  MemoryPreferences preferences;
  RecentSearches recent{preferences};
  ShotSource source;
  ShellTexts shellTexts = ShellTexts::load(Locale{"en", ""});
};

std::vector<TyCommandItem> actionItems(const World& world) {
  WorkspaceActions actions;
  // Goes through pointers to the members, so the assignment fills the struct itself and not
  // copies. Each command does nothing when run.
  for (Command* c : {&actions.newPage, &actions.newCollection, &actions.openMap, &actions.openTrash, &actions.openArchive,
                     &actions.settings, &actions.toggleSidebar}) {
    *c = [] {};
  }
  return WorkspaceShell::actions(world.shellTexts, actions, true, false);
}

struct Window {
  explicit Window(FwBrightness brightness) {
    const FwTheme& theme = brightness == FwBrightness::dark ? FwTheme::defaultDark() : FwTheme::defaultLight();
    // The theme and the font configuration are provided before the window is shown and before any
    // palette or dialog is opened in it.
    AppTheme::provide(&widget, AppTheme::data(brightness, theme));
    FwConfig::provide(&widget, FwConfig::appRoot(FwFontFamily::notoSans));
    // A plain top-level widget paints its background from its Qt palette, so this colours the area
    // around the palette and the dialog.
    widget.setPalette(AppTheme::data(brightness, theme).palette());
    widget.resize(1200, 800);
    widget.show();
    wait(50);
  }
  QWidget widget;
};

// One palette shot: `prepare` drives the palette, then the window is saved.
bool palette(World& world, FwBrightness brightness, const QString& path,
             const std::function<void(SearchController&, SearchPalette&)>& prepare) {
  Window window(brightness);
  SearchController controller(world.source, world.recent, world.clock, world.timers);
  SearchPaletteDeps deps{controller, world.recent, SearchPaletteTexts::load(Locale{"en", ""}), {}, {}, {}, {}, {}};
  // Captures world by reference, which holds because main keeps it alive through all shots.
  deps.actions = [&world] { return actionItems(world); };
  // A coroutine lambda without captures, so it needs nothing from the lambda object if it is
  // resumed after that object is gone.
  deps.loadCollections = []() -> QCoro::Task<std::vector<Page>> {
    co_return std::vector<Page>{makePage("c1", "Books", PageKind::collection), makePage("c2", "Recipes", PageKind::collection)};
  };
  auto* route = SearchPalette::show(&window.widget, std::move(deps));
  controller.send(SearchOpened{});
  // Gives the palette time to open and load its first content before prepare touches it.
  wait(300);
  auto* shown = dynamic_cast<SearchPalette*>(route->content());
  prepare(controller, *shown);
  // Leaves time for the search started by prepare to finish and be painted. Without it the picture
  // could show the state before the results.
  wait(500);
  const bool ok = window.widget.grab().save(path);
  // Closed, with time to finish, before the function returns, because the palette works with the
  // controller, a local that is destroyed on return.
  TyCommandPalette::closeIfCurrent(shown);
  wait(200);
  return ok;
}

// Types through the field rather than sending a query to the controller, so the field in the
// picture shows the same text that was searched for.
void typeInto(SearchPalette& shown, const char* text) { shown.palette()->field()->setText(QString::fromUtf8(text)); }

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  // Creates missing parent folders too and succeeds if the folder already exists.
  QDir().mkpath(folder);
  World world;
  // Set before the first palette opens, so that the recent searches are there to be read. The
  // value is a JSON array.
  world.preferences.values[RecentSearches::kKey] = R"(["garden","東京","meeting notes"])";
  bool ok = true;
  for (const auto& [name, brightness] : {std::pair{"light", FwBrightness::light}, std::pair{"dark", FwBrightness::dark}}) {
    const QString suffix = QString("-") + name + ".png";
    // The shot stands to the left of && so that it is taken even after an earlier one failed. With
    // ok first, one failure would skip all the rest.
    ok = palette(world, brightness, folder + "/search-palette-empty" + suffix, [](SearchController&, SearchPalette&) {}) && ok;
    ok = palette(world, brightness, folder + "/search-palette-results" + suffix,
                 [](SearchController&, SearchPalette& s) { typeInto(s, "garden"); }) && ok;
    ok = palette(world, brightness, folder + "/search-palette-filters" + suffix,
                 [](SearchController& c, SearchPalette& s) {
                   // The filters are sent before the text, so the search for "garden" already runs
                   // with them. With archived pages included, the last row is marked as archived.
                   SearchFiltersChanged change;
                   change.edited = SearchEdited::last7;
                   change.includeArchived = true;
                   c.send(change);
                   typeInto(s, "garden");
                 }) && ok;
    ok = palette(world, brightness, folder + "/search-palette-nothing-found" + suffix,
                 [](SearchController& c, SearchPalette& s) {
                   SearchFiltersChanged change;
                   change.edited = SearchEdited::today;
                   c.send(change);
                   // Not the query the source knows, so the result is empty. The filter set before
                   // it adds the choice to clear the filters.
                   typeInto(s, "Plans");
                 }) && ok;
    // A fresh window for the dialog, so nothing of the palettes is left in its picture.
    Window window(brightness);
    auto* dialog = WorkspaceShell::showShortcuts(&window.widget, world.shellTexts);
    wait(400);
    ok = window.widget.grab().save(folder + "/shortcuts-dialog" + suffix) && ok;
    dialog->close();
    wait(200);
  }
  // Fails if any picture could not be saved, though the others have still been written.
  return ok ? 0 : 1;
}
