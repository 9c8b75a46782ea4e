/*
 * Shows the controller's state in a command palette and turns what the user does into events for
 * that controller. Each state change calls rebuild(), which updates the filter chips, makes the
 * rows anew and hands both to the inner palette; the events sent from there come back as the next
 * state change. The widget itself keeps only what the state lacks, such as the loaded collections
 * and the flag that marks text it sets itself. Rows that close the palette hold their own copies
 * or references and never use the widget when they run, while rows that leave it open may use it.
 */
#include "search/ui/search_palette.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "log/diagnostic_log.h"
#include "kits/fenwyk/fw_icons.h"
#include "kits/tessary/palette/ui/ty_command_palette.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "platform/detached_task.h"
#include "search/recent_searches.h"
#include "search/search_controller.h"
#include "search/ui/search_result_pieces.h"

namespace vellumo {

using namespace kits;
namespace Rules = SearchPaletteRules;

namespace {

// These names are the identity of the chips: chip() finds a chip by its object name and chipMenu()
// picks the menu by it, so a chip must keep the name it gets in the constructor.
const QString kKindKey = QStringLiteral("search-palette-kind");
const QString kCollectionKey = QStringLiteral("search-palette-collection");
const QString kEditedKey = QStringLiteral("search-palette-edited");
const QString kArchivedKey = QStringLiteral("search-palette-archived");
constexpr double kMenuDrop = 2;

TyMenuItem choice(QString label, bool checked, std::function<void()> run) {
  TyMenuItem item;
  item.label = std::move(label);
  item.checked = checked;
  item.onSelected = std::move(run);
  return item;
}

}  // namespace

SearchPalette::SearchPalette(SearchPaletteDeps deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("search-palette"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  palette_ = new TyCommandPalette(this);
  palette_->field()->setObjectName(QStringLiteral("search-palette-field"));
  layout->addWidget(palette_);
  // Focus given to this widget goes on to the inner palette.
  setFocusProxy(palette_);

  // The chips come before the subscription and the first rebuild(), as updateChips() uses all four
  // without a null check. Their order here is their order in the header.
  for (const QString& key : {kKindKey, kCollectionKey, kEditedKey, kArchivedKey}) {
    auto* chip = new TyFilterChip(QString(), palette_);
    chip->setObjectName(key);
    chips_.push_back(chip);
  }
  const auto& app = deps_.texts.app;
  chip(kArchivedKey)->setLabel(app.searchIncludeArchived());
  // This filter has two values, so the chip sends the new one directly and has no menu.
  chip(kArchivedKey)->setOnChanged([this](bool on) {
    SearchFiltersChanged change;
    change.includeArchived = on;
    deps_.controller.send(change);
  });
  // The passed value is ignored: a press only opens the menu, and whether the chip looks selected
  // is set from the state in updateChips().
  for (const QString& key : {kKindKey, kCollectionKey, kEditedKey}) {
    TyFilterChip* c = chip(key);
    c->setOnChanged([this, c](bool) { showChipMenu(c); });
  }

  subscription_ = deps_.controller.subscribe([this](const SearchState&) { rebuild(); });
  // Without a loader the collection list stays empty. The first rebuild() does not wait for the
  // load; loadCollections() rebuilds again when the list is there.
  if (deps_.loadCollections) scope_.start(loadCollections(), "search");
  rebuild();
}

SearchPalette::~SearchPalette() = default;

TyCommandPaletteRoute* SearchPalette::show(QWidget* context, SearchPaletteDeps deps, std::function<void()> done) {
  // Read before `deps` is moved into the closure below. The closure then passes a copy to the
  // palette and keeps its own.
  const QString label = deps.texts.app.searchAndActions();
  return TyCommandPalette::show(
      context, [deps = std::move(deps)]() mutable { return new SearchPalette(deps); }, label, std::move(done));
}

// Gives null for a name that is not one of the four keys; callers use the result unchecked, so
// they must pass one of these.
TyFilterChip* SearchPalette::chip(const QString& key) const {
  for (TyFilterChip* c : chips_) {
    if (c->objectName() == key) return c;
  }
  return nullptr;
}

// The inner palette fills this widget without margins, so its size is the size of the whole.
int SearchPalette::heightForWidth(int width) const { return palette_->heightForWidth(width); }
QSize SearchPalette::sizeHint() const { return palette_->sizeHint(); }

// A failed load is only recorded: `collections_` stays as it was, and searching goes on without
// the choice of collections.
QCoro::Task<void> SearchPalette::loadCollections() {
  try {
    std::vector<Page> loaded = co_await scope_.await([&] { return deps_.loadCollections(); });
    collections_ = std::move(loaded);
    rebuild();
  } catch (const ScopeEnded&) {
    // The end of the scope is no failure of the load, so it is passed on and not recorded.
    throw;
  } catch (...) {
    DiagnosticLog::record("search", std::current_exception());
  }
}

// Makes the complete props from the current state each time. The query text is not among them: the
// field keeps what was typed, and only recentSearchItem() writes to it.
void SearchPalette::rebuild() {
  const SearchState& state = deps_.controller.state();
  const auto& app = deps_.texts.app;
  updateChips(state);
  TyCommandPaletteProps props;
  props.groups = groups(state);
  props.placeholder = app.searchPageOrActionHint();
  props.fieldLabel = app.searchAndActions();
  props.onQueryChanged = [this](const QString& text) {
    // Text set by recentSearchItem() is not reported as typing, because that row sends its own
    // immediate change. Without the check one choice would send the query twice.
    if (!settingText_) deps_.controller.send(SearchQueryChanged{text, false});
  };
  props.onSubmitted = [this](const QString& text) {
    // The text goes first because SearchRememberQuery carries none of its own.
    deps_.controller.send(SearchQueryChanged{text, true});
    deps_.controller.send(SearchRememberQuery{});
  };
  props.headerControls.assign(chips_.begin(), chips_.end());
  props.loading = state.showLoading;
  props.message = Rules::statusText(state, app);
  // Results left in the state after the field was emptied must not offer more to load.
  props.hasMore = state.hasQuery() && state.hasMore;
  props.loadingMore = state.loadingMore;
  props.onLoadMore = [this] { deps_.controller.send(SearchLoadMore{}); };
  // Nothing found can be said only once an answer or an error is there, not while the query is
  // idle or loading.
  props.showEmptyState =
      state.hasQuery() && (state.status == SearchStatus::ready || state.status == SearchStatus::error);
  palette_->build(std::move(props));
}

// Rules::sections() decides which sections appear and in what order; here each becomes a group,
// except the filter row, which joins the group before it.
std::vector<TyCommandGroup> SearchPalette::groups(const SearchState& state) {
  const auto& app = deps_.texts.app;
  std::vector<TyCommandGroup> out;
  for (SearchPaletteSection section : Rules::sections(state)) {
    switch (section) {
      case SearchPaletteSection::retry: {
        TyCommandItem retry{.id = QStringLiteral("retry"), .title = app.searchRetry(), .icon = FwIcons::reload};
        // The palette stays open, so this row may use `this`, unlike the create row below.
        retry.onSelected = [this] { deps_.controller.send(SearchRetry{}); };
        out.push_back({std::nullopt, {}, {std::move(retry)}});
        break;
      }
      case SearchPaletteSection::createPage: {
        TyCommandItem create{.id = QStringLiteral("create-page"), .title = Rules::createPageLabel(state, app),
                             .icon = FwIcons::plus};
        create.closesPalette = true;
        // The query is taken now, so the row creates the page its label names even if the state
        // has changed since. With no query it neither remembers nor creates anything.
        create.onSelected = [&recent = deps_.recent, createPage = deps_.createPage,
                             query = Rules::queryToRemember(state)] {
          rememberQuery(recent, query);
          if (createPage && query) createPage(QString::fromStdString(*query));
        };
        out.push_back({std::nullopt, {}, {std::move(create)}});
        break;
      }
      case SearchPaletteSection::clearFilters: {
        TyCommandItem clear{.id = QStringLiteral("clear-filters"), .title = app.searchRemoveFilters(),
                            .icon = FwIcons::filter};
        clear.onSelected = [this] { deps_.controller.send(Rules::noFilters()); };
        // Needs a group made by an earlier section: calling back() on an empty list is undefined,
        // so this section must never come first.
        out.back().items.push_back(std::move(clear));
        break;
      }
      case SearchPaletteSection::results: {
        TyCommandGroup group;
        for (const SearchResultItem& item : state.results) group.items.push_back(resultItem(item));
        out.push_back(std::move(group));
        break;
      }
      case SearchPaletteSection::recentSearches: {
        // The button is kept over rebuilds and made again only when the pointer is null.
        if (!clearRecent_) {
          clearRecent_ = new TyButton(app.clearRecentSearches(), TyButtonKind::text);
          clearRecent_->setObjectName(QStringLiteral("search-palette-clear-recent"));
          clearRecent_->setOnPressed([this] { deps_.controller.send(SearchClearRecent{}); });
        }
        TyCommandGroup group{app.recentSearches(), clearRecent_.data(), {}};
        for (std::size_t i = 0; i < state.recentSearches.size(); ++i) {
          group.items.push_back(recentSearchItem(state.recentSearches[i], int(i)));
        }
        out.push_back(std::move(group));
        break;
      }
      case SearchPaletteSection::recentPages: {
        TyCommandGroup group{app.recentPages(), {}, {}};
        for (const RecentPageItem& item : state.recentPages) group.items.push_back(recentPageItem(item));
        out.push_back(std::move(group));
        break;
      }
      case SearchPaletteSection::actions:
        // Without a source of actions the group is still added, with its heading and no rows.
        out.push_back({app.searchActions(), {}, deps_.actions ? deps_.actions() : std::vector<TyCommandItem>{}});
        break;
    }
  }
  return out;
}

TyCommandItem SearchPalette::resultItem(const SearchResultItem& item) {
  const SearchResultTexts texts = Rules::resultTexts(item, deps_.texts);
  TyCommandItem row;
  // Built from the page's uid, so a result keeps its id when a rebuild moves it to another place.
  row.id = QStringLiteral("result-") + QString::fromStdString(item.result.pageUid);
  row.title = texts.title;
  // Without highlighting the span stays unset and the plain title above is all the row has.
  if (texts.titleHighlighted) row.titleSpan = SearchPieces::titleRuns(texts.titleRuns, this);
  row.subtitle = texts.subtitle;
  row.details = SearchPieces::details(texts, this);
  row.leading = SearchPieces::pageIcon(item.page, this);
  if (texts.badge) row.badge = SearchPieces::badge(*texts.badge, this);
  row.closesPalette = true;
  // Read when the row is built, so the remembered query does not depend on the state at the time
  // of the choice.
  const auto query = Rules::queryToRemember(deps_.controller.state());
  // Both ways of choosing the row share this and differ only in `newTab`. The item is copied,
  // since the state's results may be replaced while the row exists. The query is remembered even
  // when there is no open handler.
  auto open = [&recent = deps_.recent, show = deps_.open, query, item](bool newTab) {
    rememberQuery(recent, query);
    if (show) show(Rules::openResult(item, newTab));
  };
  row.onSelected = [open] { open(false); };
  row.onSelectedAlternate = [open] { open(true); };
  row.menuItems = menuFor(item.page);
  return row;
}

TyCommandItem SearchPalette::recentPageItem(const RecentPageItem& item) {
  TyCommandItem row;
  row.id = QStringLiteral("recent-page-") + QString::fromStdString(item.page.uid);
  row.title = Rules::shownTitle(item.page.title, deps_.texts.core);
  row.subtitle = Rules::pathText(item.path, deps_.texts.core);
  row.leading = SearchPieces::pageIcon(item.page, this);
  row.closesPalette = true;
  // Copied out of `deps_` so that the handlers do not need this widget. No query is remembered
  // here, as the page was not found by one.
  auto open = deps_.open;
  row.onSelected = [open, page = item.page] {
    if (open) open(Rules::openPage(page, false));
  };
  row.onSelectedAlternate = [open, page = item.page] {
    if (open) open(Rules::openPage(page, true));
  };
  row.menuItems = menuFor(item.page);
  return row;
}

TyCommandItem SearchPalette::recentSearchItem(const std::string& text, int index) {
  TyCommandItem row;
  // The position makes the id, so the newest search is recent-search-0 whatever its text.
  row.id = QStringLiteral("recent-search-") + QString::number(index);
  row.title = QString::fromStdString(text);
  row.icon = FwIcons::clock;
  // Takes a copy of the title set above, so the title must be set first. The row does not close
  // the palette, which is why it may use `this`.
  row.onSelected = [this, query = row.title] {
    // The flag covers only the writing of the text. Choosing "tea" thus sends one immediate change
    // with "tea", then the request to remember it.
    settingText_ = true;
    palette_->field()->setText(query);
    palette_->field()->setCursorPosition(int(query.size()));
    settingText_ = false;
    deps_.controller.send(SearchQueryChanged{query, true});
    deps_.controller.send(SearchRememberQuery{});
  };
  return row;
}

// Every entry closes the palette before its own action runs; submenus the
// same way, dividers as they are.
std::function<std::vector<TyMenuEntry>()> SearchPalette::menuFor(const Page& page) {
  // An empty function, not one that returns an empty list, tells that the row has no menu.
  if (!deps_.pageMenu) return {};
  // A menu action may run after the palette is deleted; the pointer is then null and the action
  // runs without closing anything.
  QPointer<SearchPalette> self(this);
  // The entries are built each time this is called, not with the row, so they can follow changes
  // made since.
  return [self, build = deps_.pageMenu, page] {
    // A std::function because it calls itself for submenus. It captures by reference, which holds
    // only because it is not kept after this call; the actions made inside copy what they need.
    std::function<std::vector<TyMenuEntry>(std::vector<TyMenuEntry>)> wrap = [&](std::vector<TyMenuEntry> entries) {
      for (TyMenuEntry& entry : entries) {
        if (auto* item = std::get_if<TyMenuItem>(&entry.kind)) {
          // An entry without an action stays without one. Wrapped, it would seem to have an
          // action, and running it would throw from the empty function.
          if (!item->onSelected) continue;
          item->onSelected = [self, run = item->onSelected] {
            if (self) self->close();
            run();
          };
        } else if (auto* sub = std::get_if<TySubmenu>(&entry.kind)) {
          sub->items = wrap(std::move(sub->items));
        }
      }
      return entries;
    };
    return wrap(build(page));
  };
}

void SearchPalette::updateChips(const SearchState& state) {
  const auto& app = deps_.texts.app;
  // The same effective kind is used in chipMenu(), so the chip's label and the checked entry
  // agree. The plain `state.kind` may differ from what is searched, as a chosen collection
  // overrides it in toFilters().
  const std::optional<SearchKind> kind = Rules::effectiveKind(state);
  TyFilterChip* kindChip = chip(kKindKey);
  kindChip->setLabel(kind ? Rules::kindText(*kind, app) : app.searchAllTypes());
  kindChip->setChipSelected(kind.has_value());

  TyFilterChip* collectionChip = chip(kCollectionKey);
  collectionChip->setLabel(state.collection ? Rules::shownTitle(state.collection->title, deps_.texts.core)
                                            : app.searchAllCollections());
  collectionChip->setChipSelected(state.collection.has_value());
  // A chosen collection keeps the chip usable even when none were loaded, because its menu is
  // where the choice can be cleared.
  const bool collectionUsable = !collections_.empty() || state.collection.has_value();
  // The handler and the enabled flag change together, and only when usability changes. With no
  // collections loaded and none chosen, the handler is removed; after loadCollections() brings
  // three, the next rebuild puts it back.
  if (collectionUsable != collectionChip->isEnabled()) {
    collectionChip->setOnChanged(collectionUsable ? std::function<void(bool)>([this, collectionChip](bool) {
      showChipMenu(collectionChip);
    })
                                                  : std::function<void(bool)>());
    collectionChip->setEnabled(collectionUsable);
  }

  TyFilterChip* editedChip = chip(kEditedKey);
  // With no limit set the chip shows the filter's name instead of the text for "any".
  editedChip->setLabel(state.edited == SearchEdited::any ? app.searchEditedLabel() : Rules::editedText(state.edited, app));
  editedChip->setChipSelected(state.edited != SearchEdited::any);

  chip(kArchivedKey)->setChipSelected(state.includeArchived);
}

// Built from the current state when the menu opens. The archived chip has no branch here, so its
// key would give an empty list.
std::vector<TyMenuEntry> SearchPalette::chipMenu(const QString& key) {
  const SearchState& state = deps_.controller.state();
  const auto& app = deps_.texts.app;
  SearchController& controller = deps_.controller;
  // Each entry holds its change by value and the controller by reference, so it works without this
  // widget but needs the controller to be alive.
  auto send = [&controller](SearchFiltersChanged change) {
    return [&controller, change] { controller.send(change); };
  };
  std::vector<TyMenuEntry> entries;
  if (key == kKindKey) {
    const std::optional<SearchKind> kind = Rules::effectiveKind(state);
    entries.push_back(choice(app.searchAllTypes(), !kind, send(Rules::kindChosen(std::nullopt))));
    for (SearchKind k : {SearchKind::page, SearchKind::entry, SearchKind::collection}) {
      entries.push_back(choice(Rules::kindText(k, app), kind == k, send(Rules::kindChosen(k))));
    }
  } else if (key == kCollectionKey) {
    entries.push_back(choice(app.searchAllCollections(), !state.collection, send(Rules::collectionChosen(std::nullopt))));
    entries.push_back(TyMenuDivider{});
    for (const Page& collection : collections_) {
      TyMenuItem item = choice(Rules::shownTitle(collection.title, deps_.texts.core),
                               state.collection && state.collection->uid == collection.uid,
                               send(Rules::collectionChosen(collection)));
      item.icon = FwIcons::collection;
      entries.push_back(std::move(item));
    }
  } else if (key == kEditedKey) {
    for (SearchEdited e : {SearchEdited::any, SearchEdited::today, SearchEdited::last7, SearchEdited::last30}) {
      // Only `edited` is filled in, so choosing last7 leaves the kind, the collection and the
      // archived setting as they are.
      SearchFiltersChanged change;
      change.edited = e;
      entries.push_back(choice(Rules::editedText(e, app), state.edited == e, send(change)));
    }
  }
  return entries;
}

void SearchPalette::showChipMenu(TyFilterChip* c) {
  // The menu's point is below the chip's lower left corner in screen coordinates: for a chip 32
  // high, 34 below its top.
  const QPoint at = c->mapToGlobal(QPoint(0, c->height())) + QPoint(0, int(kMenuDrop));
  TyContextMenu::show(c, chipMenu(c->objectName()), at);
}

// The closing items run after the route has gone, so what they need is
// copied into them when the rows are built.
void SearchPalette::rememberQuery(RecentSearches& recent, const std::optional<std::string>& query) {
  if (!query) return;
  // Not awaited: the palette closes at once; the recent searches outlive it.
  auto remembering = [](RecentSearches& r, std::string text) -> QCoro::Task<void> {
    auto storing = r.remember(std::move(text));
    co_await std::move(storing);
  };
  // The lambda object is gone when this function returns, while its coroutine may still be
  // waiting. It therefore captures nothing: the text is a parameter held by value in the
  // coroutine, and a capture would dangle.
  startDetached(remembering(recent, *query), "search");
}

void SearchPalette::close() { TyCommandPalette::closeIfCurrent(this); }

}  // namespace vellumo
