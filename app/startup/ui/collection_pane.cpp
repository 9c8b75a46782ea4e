/*
 * Connects the collection screen, the property dialogs and the two properties panels to the
 * workspace's services, and turns the message catalogues into the text structs those widgets take.
 * For a collection route, installCollection's builder gets a controller, starts its load, fills a
 * struct of hooks and hands them all to a new screen; its updater later only switches the view.
 * The two panel functions return factories that do similar wiring for each panel. Tasks that
 * callbacks start without waiting run in a shared TaskScope. The navigator and the workspace root
 * are captured by reference, so they must outlive the callbacks made here.
 */
#include "startup/ui/collection_pane.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QUrl>

#include "colors/color_settings.h"
#include "collections/editors/ui/value_editor_catalogue.h"
#include "collections/entry_properties/ui/entry_properties_panel.h"
#include "collections/property_labels.h"
#include "collections/screen/new_property_controller.h"
#include "collections/screen/properties_controller.h"
#include "collections/screen/property_controller.h"
#include "collections/screen/ui/collection_screen.h"
#include "collections/screen/ui/properties_panel.h"
#include "collections/screen/ui/property_dialog.h"
#include "model/blocks/annotation_color.h"
#include "kits/fenwyk/hex_color.h"
#include "store/collections/collection_service.h"
#include "l10n/app_localizations.h"
#include "pages/page_actions.h"
#include "pages/ui/page_list_panes.h"
#include "platform/clock.h"
#include "platform/timer_source.h"
#include "platform/external_links.h"
#include "store/collection_screen/collection_entry_loader.h"
#include "store/collection_screen/property_reads.h"
#include "store/collection_screen/relation_candidates.h"
#include "store/collections/collection_repository.h"
#include "store/collections/property_option_actions.h"
#include "store/collections/update_cell_value.h"
#include "store/engine/app_database.h"
#include "store/engine/data_changes.h"
#include "store/pages/collection_entries.h"
#include "store/pages/page_repository.h"
#include "shell/page_navigator.h"
#include "shell/shell_texts.h"
#include "model/tab_route.h"
#include "shell/tabs_controller.h"
#include "startup/workspace_root_state.h"

namespace vellumo::WorkspaceScreens {
namespace {

// The lambda holds its own copy of the catalogue, so it stays valid after the caller's
// PageCatalogues has gone out of scope.
std::function<QString(PropertyType)> typeNames(const AppLocalizations& app) {
  return [app](PropertyType type) { return QString::fromStdString(PropertyLabels::defaultName(app, type)); };
}

// A missing colour and a text that AnnotationColor::parse does not know both end as the "no
// colour" name. A caller that wants to show a custom colour has to test for it first, as
// colorDescription below does.
QString optionColorName(const VellumoCoreLocalizations& core, const std::optional<std::string>& color) {
  const std::optional<AnnotationColor> named = color ? AnnotationColor::parse(*color) : std::nullopt;
  return named ? annotationColorName(core, *named) : core.optionColorNone();
}

// Plain labels are read once, when this runs, and stay in that language. Texts with a count or a
// name in them become functions, each with its own copy of the catalogue, because the dialogs
// outlive `c`.
PropertyDialogTexts propertyDialogTexts(const PageCatalogues& c) {
  const AppLocalizations& app = c.app;
  PropertyDialogTexts t;
  t.untitled = c.core.untitledPageTitle();
  t.cancel = c.kit.cancelButton();
  t.close = c.kit.closeButton();
  t.typeName = typeNames(app);
  t.failedTitle = app.couldNotSave();
  t.failedHint = app.tryAgainInAMoment();
  t.propertiesTitle = app.propertiesHeading();
  t.panelHeading = [app](const QString& collection) { return app.entryPropertiesHint(collection); };
  t.newProperty = app.newProperty();
  t.emptyTitle = app.propertiesEmpty();
  t.emptyMessage = app.entriesHaveName();
  t.edit = app.propertyEdit();
  t.hide = app.propertyHideInAllViews();
  t.moveUp = app.moveUpShort();
  t.moveDown = app.moveDownShort();
  t.deleteProperty = app.deleteProperty();
  t.more = app.propertyMoreOptions();
  t.dragHandle = app.dragToReorder();
  t.deletedTitle = app.propertyDeleted();
  t.deletedHint = app.valuesKeptThirtyDays();
  t.hiddenTitle = app.propertyHiddenInAllViews();
  t.hiddenHint = app.propertyHiddenHint();
  t.propertyTitle = app.propertyEditorTitle();
  t.propertyHint = app.propertyEditorHint();
  t.nameLabel = app.nameProperty();
  t.typeLabel = app.propertyTypeLabel();
  t.typeChangeHint = app.typeChangeKeepsValues();
  t.typeLocked = app.typeCannotChange();
  t.typeWarning = [app](int count, const QString& type) { return app.typeChangeUnconverted(count, type); };
  t.save = app.propertyUpdate();
  t.savedTitle = app.propertyUpdated();
  t.savedHint = app.propertyUpdatedHint();
  t.relationHeading = app.propertyRelation();
  t.relationOneWay = [app](const QString& collection) { return app.relationOneWayHint(collection); };
  t.relationTwoWay = [app](const QString& collection, const QString& property) {
    return app.relationTwoWayHint(collection, property);
  };
  t.legacyHeading = app.oldValues();
  t.legacyCount = [app](int count) { return app.legacyValuesKept(count); };
  t.legacyView = app.legacyValuesView();
  t.legacyDiscard = app.discardAction();
  t.legacyListHint = app.legacyValuesEntriesHint();
  t.legacyDiscardTitle = app.legacyValuesDiscardTitle();
  t.legacyDiscardBody = [app](int count) { return app.legacyValuesDiscardBody(count); };
  t.legacyKeep = app.legacyValuesKeep();
  t.optionsHeading = app.propertyOptions();
  t.noOptions = app.noOptionsYet();
  t.groupName = [core = c.core](StatusGroup group) {
    if (group == StatusGroup::todo) return core.starterToDo();
    if (group == StatusGroup::doing) return core.starterInProgress();
    return core.starterDone();
  };
  t.newOption = app.newOption();
  t.renameOption = app.renameOption();
  t.optionNameLabel = app.optionName();
  t.addOptionConfirm = app.optionAdd();
  t.renameConfirm = app.optionSave();
  t.colorLabel = app.blockColor();
  t.groupLabel = app.optionGroup();
  t.deleteOption = app.optionDelete();
  t.optionActions = app.optionActions();
  // Gives the name alone: a custom hex colour reads as no colour here, while colorDescription
  // shows its code.
  t.colorName = [core = c.core](const std::optional<std::string>& color) { return optionColorName(core, color); };
  t.optionColor = {.title = app.blockColor(),
                   .hint = app.tagBackgroundHint(),
                   .dialog = {.title = app.blockColor(), .message = app.colorPickerHelp(), .confirmLabel = app.useThisColor()}};
  t.colorDescription = [core = c.core](const std::optional<std::string>& color) {
    // A custom colour reads as its hex code in capitals; anything else
    // that is not a named colour reads as no colour.
    if (color && !AnnotationColor::parse(*color)) {
      // The stored text is capitalised as a whole and only for display; the option's own value is
      // untouched.
      const QString text = QString::fromStdString(*color);
      if (kits::HexColor::isValid(*color)) return text.toUpper();
      return core.optionColorNone();
    }
    // Reached with no colour at all or with a name that parse knows, so the fallback inside
    // optionColorName serves just the first case here.
    return optionColorName(core, color);
  };
  t.locale = app.localeName();
  t.numberHeading = app.numberFormat();
  // The comparison is exact and case-sensitive, and an unknown format falls back to the plain
  // number name: "percent" gives the percent label, "Percent" gives the number label.
  t.formatName = [app](const std::string& format) {
    if (format == "integer") return app.numberFormatInteger();
    if (format == "percent") return app.numberFormatPercent();
    if (format == "currency") return app.numberFormatCurrency();
    return app.numberFormatNumber();
  };
  t.currencyLabel = app.numberFormatCurrency();
  t.decimalsLabel = app.decimalPlaces();
  t.automaticDecimals = app.numberFormatAutomatic();
  // Keeps only the locale's name and builds the QLocale on each call. The digits and separators
  // follow that locale: 1234 becomes "1,234" in American English and "1.234" in German.
  t.wholeNumber = [locale = app.localeName()](int n) { return QLocale(QString::fromStdString(locale)).toString(n); };
  t.dateHeading = app.dateWhenFillingIn();
  t.endLabel = app.dateEndDate();
  t.endHint = app.dateEndDateHint();
  t.timeLabel = app.dateIncludeTime();
  t.timeHint = app.dateIncludeTimeHint();
  t.newPropertyHint = app.newPropertyHint();
  t.create = app.createAction();
  t.targetLabel = app.relationTargetLabel();
  t.twoWayLabel = app.bothWays();
  t.twoWayHint = app.relationTwoWayOptionHint();
  t.noTargets = app.relationNoCollections();
  t.tooMany = app.propertiesLimitReached();
  t.statusOptionNames = {c.core.starterToDo().toStdString(), c.core.starterInProgress().toStdString(),
                         c.core.starterDone().toStdString()};
  return t;
}

// Opens a page in a new tab kept behind the current one.
std::function<void(const std::string& page)> openInNewTab(PageNavigator& navigator, std::shared_ptr<TaskScope> scope) {
  // The callback returns without waiting for the page to open; the scope holds the running task.
  // Sharing the scope by pointer lets the callback be copied into hooks and dialogs that live
  // longer than this call.
  return [&navigator, scope](const std::string& page) { scope->start(navigator.open(page, true, false), "navigator"); };
}

// The page menu a click at `origin` opens, in the language shown when it
// opens.
std::function<std::vector<kits::TyMenuEntry>(const Page& page)> pageMenuAt(PageActions* actions, PageMenuHooks menu,
                                                                           PageMenuOrigin origin) {
  // `actions` is dereferenced without a test when the menu opens, so call pageMenuAt only with
  // page actions that exist and outlive the menu. installCollection does so inside its `if
  // (actions)` block.
  return [actions, menu, origin](const Page& page) {
    const PageMenuTexts texts = pageMenuTexts(pageCataloguesOf(nullptr).app);
    PageMenuRequest request{nullptr, page, origin};
    return PageMenu::buildItems(*actions, menu, texts, request);
  };
}

// The property dialogs' state holders, the undo of a deletion in the
// screen's scope (it outlives the dialogs), and the notices.
PropertyDialogHosts propertyDialogHosts(const CollectionServices& services, PageNavigator& navigator,
                                        std::shared_ptr<TaskScope> scope, NoticeSink* notices) {
  PropertyDialogHosts hosts;
  hosts.properties = services.properties;
  hosts.property = services.property;
  hosts.newProperty = services.newProperty;
  // Fetched now and held by the restore callback, so an undo pressed after the dialog has closed
  // still has its service.
  auto service = services.service();
  hosts.restoreProperty = [service, scope](const std::string& uid) {
    scope->start(service->restoreProperty(uid), "collections");
  };
  hosts.openInNewTab = openInNewTab(navigator, scope);
  // A bare pointer: whoever calls this must keep the owning handle from services.notices() for as
  // long as the hosts are in use. Both callers capture that handle for this reason.
  hosts.notices = notices;
  hosts.colors = services.colors();
  return hosts;
}

// The four texts are matched to the fields by position: checked, unchecked, edited today,
// untitled. All have the same type, so two swapped arguments would still compile and show the
// wrong word in cells.
ValueWords valueWordsOf(const PageCatalogues& c) {
  const AppLocalizations& app = c.app;
  return ValueWords{app.boxCheckedLabel().toStdString(), app.boxUncheckedLabel().toStdString(),
                    app.searchEditedToday().toStdString(), c.core.untitledPageTitle().toStdString()};
}

// The relation editor's reads and its one write, over the workspace's
// database and entry creation; each holds what it uses.
RelationEditorPorts relationEditorPorts(const CollectionServices& services) {
  RelationEditorPorts ports;
  auto database = services.database();
  ports.candidates = [database](std::string collectionUid) {
    return RelationCandidates::of(*database, std::move(collectionUid));
  };
  // The reads are built over a reference to the database, not a shared handle. That is why the
  // `info` callback captures `database` as well, although its body never names it.
  auto reads = std::make_shared<StorePropertyReads>(*database);
  ports.info = [database, reads](PropertyDef relation) { return reads->relationInfo(std::move(relation)); };
  auto create = services.createEntry();
  // A coroutine copies its parameters into its frame but not the lambda's captures. Hence the
  // strings come by value, and nothing after the co_await reads `create`.
  ports.createEntry = [create](std::string collectionUid, std::string title) -> QCoro::Task<LinkedPage> {
    const Page page = co_await create->call(std::move(collectionUid), false, std::move(title));
    // Turns the new page into the form the relation editor links to, so the entry can be chosen
    // without loading it again.
    co_return LinkedPage{page.uid, page.title, page.icon, false};
  };
  return ports;
}

// Fills the screen's own labels first, then the nested structs for templates, table and list. The
// later parts copy from the earlier ones, so the order of these blocks matters.
CollectionScreenTexts screenTexts(const PageCatalogues& c, const std::string& locale) {
  const AppLocalizations& app = c.app;
  CollectionScreenTexts t;
  t.untitled = c.core.untitledPageTitle();
  t.titleColumn = app.nameProperty();
  t.searchPlaceholder = app.collectionSearchHint();
  t.searchLabel = app.searchInCollection();
  t.search = app.searchLabel();
  t.closeSearch = app.collectionCloseSearch();
  t.more = app.collectionMoreOptions();
  t.viewMore = app.collectionViewOptions();
  t.filter = app.filterAction();
  t.sort = app.sortAction();
  t.group = app.groupAction();
  t.filterCount = [app](int n) { return app.collectionActiveFilterCount(n); };
  t.sortCount = [app](int n) { return app.collectionSortRuleCount(n); };
  t.newEntry = app.newEntry();
  t.newEntryFromTemplate = app.newEntryFromTemplate();
  t.blankEntry = app.entryTemplateBlankEntry();
  t.untitledTemplate = app.entryTemplateUntitled();
  t.emptyTitle = app.collectionNoEntriesYet();
  t.emptyMessage = app.collectionNoEntriesHint();
  t.noMatchesTitle = app.collectionNoEntriesMatch();
  t.noMatchesMessage = app.collectionChangeFiltersHint();
  t.clearFilters = app.clearFiltersButton();
  t.errorTitle = app.collectionOpenFailed();
  t.retry = app.searchRetry();
  t.notFoundTitle = app.pageNoLongerExists();
  t.notFoundMessage = app.mayBeDeletedForever();
  t.goBack = app.goBackAction();
  t.inTrash = app.collectionInTrash();
  t.restore = app.restoreConfirm();
  t.failedTitle = app.couldNotSave();
  t.failedHint = app.tryAgainInAMoment();
  t.lastView = app.viewLastCannotDelete();
  t.viewDeleted = app.viewDeleted();
  t.viewDeletedHint = app.viewDeletedHint();
  t.undo = c.kit.undo();
  t.rename = app.renameAction();
  t.duplicate = app.viewDuplicate();
  t.layout = app.viewLayout();
  t.deleteView = app.viewDelete();
  t.newView = app.newView();
  t.openAsPage = app.collectionMenuEditPage();
  t.exportCsv = app.collectionMenuExportCsv();
  t.properties = app.collectionMenuProperties();
  t.copyName = [app](const QString& name) { return app.viewCopyName(name); };
  t.tableType = app.defaultTableViewName();
  t.listType = app.viewTypeList();
  t.cancel = c.kit.cancelButton();
  t.create = app.createAction();
  t.save = app.optionSave();
  t.newViewMessage = app.newViewHint();
  t.renameViewMessage = app.viewNameHint();
  t.location = app.locationLabel();
  t.viewProperties = app.visibleProperties();
  t.templates = app.collectionMenuEntryTemplates();
  // A reference into `t`, so the assignments below fill the nested struct in place; a copy would
  // lose them.
  TemplatesDialogTexts& templates = t.templatesDialog;
  templates.title = app.entryTemplatesTitle();
  templates.empty = app.entryTemplatesEmpty();
  templates.help = app.templateEditHint();
  templates.newTemplate = app.entryTemplateNew();
  templates.defaultMark = app.entryTemplateDefaultBadge();
  templates.untitled = app.entryTemplateUntitled();
  templates.actions = [app](const QString& name) { return app.entryTemplateActions(name); };
  templates.edit = app.entryTemplateEdit();
  templates.useAsDefault = app.entryTemplateMakeDefault();
  templates.stopBeingDefault = app.entryTemplateUnsetDefault();
  templates.moveToTrash = app.moveToTrash();
  templates.close = c.kit.closeButton();

  // Built once and given to both the table and the list, so that a checkbox, a date or an untitled
  // page reads the same in either layout.
  const ValueWords words = valueWordsOf(c);
  const auto typeName = typeNames(app);
  EntryTableTexts& table = t.table;
  // Takes the label already set on `t`; moved above that assignment, it would copy an empty
  // string. The same holds for `untitled` below.
  table.newEntry = t.newEntry;
  table.entryCount = [app](int n) { return app.entryCount(n); };
  table.columnLabel = [app](const QString& name) { return app.columnName(name); };
  table.groupLabel = [app](const QString& name, int n) { return app.nameWithEntryCount(name, n); };
  table.untitled = t.untitled;
  table.emptyValue = app.emptyValueLabel();
  table.sortAscending = app.columnMenuSortAscending();
  table.sortDescending = app.columnMenuSortDescending();
  table.filter = app.columnMenuFilterByThis();
  table.hide = app.columnMenuHide();
  table.editProperty = app.collectionMenuEditProperty();
  table.typeName = typeName;
  table.words = words;
  table.locale = locale;
  EntryListTexts& list = t.list;
  list.newEntry = t.newEntry;
  // The list reuses the table's count and group functions and its empty-value text, so the table
  // has to be filled before this point.
  list.entryCount = table.entryCount;
  list.groupLabel = table.groupLabel;
  list.untitled = t.untitled;
  list.emptyValue = table.emptyValue;
  list.moveUp = app.moveUpShort();
  list.moveDown = app.moveDownShort();
  list.typeName = typeName;
  list.words = words;
  list.locale = locale;
  t.valueEditors = valueEditorTexts(app, c.core);
  t.popovers = ViewPopoverWords{app, c.core, locale};
  return t;
}

// Index 0 is the start of the tab's history, with nothing earlier to return to; from 1 on, going
// back is possible. Without an active tab the answer is no.
bool canGoBack(WorkspaceRootState& root) {
  const WorkspaceTab* tab = root.tabs().state().activeTab();
  return tab && tab->activeHistory().index() > 0;
}

}  // namespace

void installCollection(PaneScreens& screens, CollectionServices services, WorkspaceRootState& root, PageMenuHooks menu,
                       std::function<void(QWidget* context, const Page& collection)> exportCsv) {
  // Runs once for each pane that is built. The closure owns the services, so the providers stay
  // available for panes opened long after installCollection has returned, while `root` is only
  // referred to.
  auto build = [services = std::move(services), &root, menu, exportCsv](const TabRoute& route, const PaneToolbar& toolbar,
                                                                        QWidget* parent) -> PaneContent* {
    const std::string uid = route.uid().value_or(std::string());
    auto controller = services.view(uid);
    // The load is requested before the screen exists and names the route's view, so the first
    // state already aims at that view. It has to come before the controller is moved into the
    // screen below.
    controller->add(LoadCollection{route.viewUid()});
    PageNavigator& navigator = root.navigator();
    // May be null; the hooks that need it are set only inside the test further down.
    PageActions* actions = root.pageActions();
    auto notices = services.notices();
    auto links = services.links();
    // One scope for this screen's navigations, its trash actions and the undo of a deleted
    // property. It is ended when the screen is destroyed.
    auto scope = std::make_shared<TaskScope>();

    CollectionScreenHooks hooks;
    hooks.open = [&navigator, scope](const std::string& page) { scope->start(navigator.open(page), "navigator"); };
    hooks.openInNewTab = openInNewTab(navigator, scope);
    hooks.openCreated = [&navigator](const Page& page) {
      navigator.dispatchOpen(TabRoute::page(page.uid, std::nullopt, std::nullopt, true), true);
    };
    hooks.goBack = [&root] { root.tabs().send(TabsEvents::HistoryBack{}); };
    hooks.canGoBack = [&root] { return canGoBack(root); };
    // Writes the view chosen on the screen into the route, keeping the same collection uid. The
    // opposite direction, from route to screen, is selectRoutedView in `update`.
    hooks.recordView = [&navigator, uid](const std::string& view) {
      navigator.dispatchOpen(TabRoute::collection(uid, view), false, false, true);
    };
    // Uses the collection's own uid in a page route: a collection is itself a page, and this shows
    // it as one. The flags are those of recordView.
    hooks.openAsPage = [&navigator, uid] { navigator.dispatchOpen(TabRoute::page(uid), false, false, true); };
    hooks.exportCsv = exportCsv;
    hooks.openLink = [links](const std::string& address) { links->open(QUrl(QString::fromStdString(address))); };
    hooks.relation = relationEditorPorts(services);
    auto options = services.options();
    // The task is returned rather than started in the scope, so the caller can await the new
    // option and handle a failure itself.
    hooks.addOption = [options](std::string property, std::string name) {
      return options->add(std::move(property), std::move(name));
    };
    auto clock = services.clock();
    // Worked out on each call, so a screen left open past midnight gets the new day. The date is
    // in local time: 23:30 UTC already counts as the next day in a zone two hours ahead.
    hooks.today = [clock] { return QDateTime::fromMSecsSinceEpoch(clock->nowMs()).date(); };
    // Without page actions, the four hooks in this block stay empty. Calling an empty
    // std::function throws, so the screen has to test each one before it offers the action.
    if (actions) {
      hooks.restoreFromTrash = [actions, scope](const Page& page) {
        scope->start(actions->restoreFromTrash(nullptr, page), "trash");
      };
      // The inner coroutine captures nothing and takes the actions and the page as parameters.
      // Parameters live in the coroutine's frame, whereas captures would vanish with the temporary
      // lambda at the end of the statement, while the task may still be waiting on the user.
      hooks.moveToTrash = [actions, scope](const Page& page) {
        // The page actions confirm, report and offer the undo themselves.
        scope->start(
            [](PageActions* on, Page target) -> QCoro::Task<void> {
              auto moved = on->moveToTrash(nullptr, std::move(target));
              // Whatever the move returns is dropped, as the wrapper's own task yields nothing.
              co_await std::move(moved);
            }(actions, page),
            "trash");
      };
      // The same menu builder serves rows and the screen's header; only the origin differs, and it
      // is fixed here.
      hooks.entryMenu = pageMenuAt(actions, menu, PageMenuOrigin::list);
      hooks.collectionMenu = pageMenuAt(actions, menu, PageMenuOrigin::header);
    }
    const PageCatalogues catalogues = pageCataloguesOf(parent);
    // Hosts and texts are made once per screen and copied into both dialog callbacks. The bare
    // notice pointer inside stays valid because the handler for `destroyed` below holds `notices`.
    const PropertyDialogHosts dialogHosts = propertyDialogHosts(services, navigator, scope, notices.get());
    const PropertyDialogTexts dialogTexts = propertyDialogTexts(catalogues);
    hooks.openProperties = [dialogHosts, dialogTexts](QWidget* context, const std::string& collection) {
      PropertiesDialog::open(context, collection, dialogTexts, dialogHosts);
    };
    hooks.editProperty = [dialogHosts, dialogTexts](QWidget* context, const std::string& property) {
      PropertyDialog::open(context, property, dialogTexts, dialogHosts);
    };
    // Moves the controller and the hooks away, so everything that reads or fills them must stand
    // above this line.
    auto* screen = new CollectionScreen(std::move(controller), screenTexts(catalogues, catalogues.app.localeName()),
                                        std::move(hooks), QtTimerSource::instance(), notices.get(), toolbar, parent);
    // The notice sink and the navigations' scope live as long as the screen.
    QObject::connect(screen, &QObject::destroyed, [notices, scope] { scope->end(); });
    return screen;
  };
  // Serves a pane that already has its screen, switching the view without a rebuild. Only the view
  // id is taken from the route, not the collection uid, and a pane of another type is left as it
  // is.
  auto update = [](PaneContent& screen, const TabRoute& route) {
    if (auto* collection = dynamic_cast<CollectionScreen*>(&screen)) collection->selectRoutedView(route.viewUid());
  };
  screens.add(TabRouteKind::collection, std::move(build), std::move(update));
}

// The services are fetched once, here, and shared by the panels the factory makes; the controller,
// the texts and the scope are new for each panel. The `services` argument itself is not kept, so
// it may go away after the call.
std::function<QWidget*(const Page& entry, bool readOnly)> entryPropertiesPanel(const CollectionServices& services,
                                                                             PageNavigator& navigator) {
  auto database = services.database();
  auto pages = services.pages();
  auto collections = services.collections();
  auto update = services.updateCell();
  auto options = services.options();
  auto links = services.links();
  auto notices = services.notices();
  // Built from references to the three stores, so it must not outlive them. The factory captures
  // the stores next to the loader, and each panel's `destroyed` handler holds them again, which
  // covers a panel that outlives the factory.
  auto loader = std::make_shared<CollectionEntryLoader>(*database, *pages, *collections);
  RelationEditorPorts relation = relationEditorPorts(services);
  return [database, pages, collections, update, options, links, notices, loader, relation, &navigator](
             const Page& entry, bool readOnly) -> QWidget* {
    EntryPropertiesPorts ports;
    ports.load = [loader](std::string uid) { return loader->load(std::move(uid)); };
    ports.write = [update](std::string page, std::string property, std::optional<PropertyValue> value) {
      return update->call(std::move(page), std::move(property), std::move(value));
    };
    // The number that arrives with a change is dropped: the controller learns that something in
    // the database changed, not what. The result of the watch goes back to the controller.
    ports.watch = [database](std::function<void()> onChange) {
      return DataChanges::watch(*database, [onChange = std::move(onChange)](std::int64_t) { onChange(); });
    };
    auto controller = std::make_shared<EntryPropertiesController>(entry.uid, std::move(ports), QtTimerSource::instance());
    // Looked up for each panel rather than once for the factory, so a panel built after a language
    // change gets the new texts.
    const PageCatalogues catalogues = pageCataloguesOf(nullptr);
    const AppLocalizations& app = catalogues.app;
    EntryPropertiesTexts texts;
    texts.emptyValue = app.emptyValueLabel();
    texts.showEmpty = [app](int n) { return app.emptyPropertiesCount(n); };
    texts.hideEmpty = app.entryPropertiesHideEmpty();
    texts.templateTitle = app.entryTemplateBadge();
    texts.templateHint = app.entryTemplateBadgeHint();
    texts.failedTitle = app.couldNotSave();
    texts.failedHint = app.tryAgainInAMoment();
    texts.typeName = typeNames(app);
    texts.words = valueWordsOf(catalogues);
    texts.locale = app.localeName();
    EntryEditServices edits;
    // Without an options service, `addOption` stays an empty function, which the value editors
    // have to test before calling.
    if (options) {
      edits.addOption = [options](std::string property, std::string name) {
        return options->add(std::move(property), std::move(name));
      };
    }
    edits.openLink = [links](const std::string& address) { links->open(QUrl(QString::fromStdString(address))); };
    edits.relation = relation;
    // One scope per panel, so closing one panel does not end a navigation that another has
    // started.
    auto scope = std::make_shared<TaskScope>();
    // Unlike the screen's hooks, which have one callback for each kind of opening, the panel
    // passes its choice of tab as an argument.
    edits.openPage = [&navigator, scope](const std::string& page, bool newTab) {
      scope->start(navigator.open(page, newTab), "navigator");
    };
    edits.texts = valueEditorTexts(app, catalogues.core);
    // Created without a parent, so the caller has to place or delete the widget. The panel gets
    // the notice sink as a bare pointer; the `destroyed` handler below keeps its owner alive.
    auto* panel = new EntryPropertiesPanel(std::move(controller), readOnly, std::move(texts), std::move(edits),
                                           notices.get());
    // The services the panel reads and writes through live as long as it;
    // a page it opens is not waited for once it is gone.
    QObject::connect(panel, &QObject::destroyed,
                     [database, pages, collections, update, options, links, notices, loader, scope] { scope->end(); });
    return panel;
  };
}

std::function<QWidget*(const std::string& collectionUid, QWidget* parent)> collectionPropertiesPanel(
    CollectionServices services, PageNavigator& navigator) {
  // The undo of a deletion runs on after the panel has gone.
  auto scope = std::make_shared<TaskScope>();
  // Held by the factory because the hosts take only a bare pointer; the factory should therefore
  // be kept while its panels and their dialogs are in use.
  auto notices = services.notices();
  return [services = std::move(services), &navigator, scope, notices](const std::string& collectionUid,
                                                                      QWidget* parent) -> QWidget* {
    // Made anew for each panel, but always over the factory's one scope, which is not ended when a
    // panel closes. The entry panel above does the opposite and ends its own.
    const PropertyDialogHosts hosts = propertyDialogHosts(services, navigator, scope, notices.get());
    // Calling the provider gives this panel a state holder for the given collection; `hosts` is
    // passed along too, for the dialogs opened from the panel. The texts follow the language found
    // through `parent` at this moment.
    return new CollectionPropertiesPanel(hosts.properties(collectionUid), propertyDialogTexts(pageCataloguesOf(parent)),
                                         hosts, {}, parent);
  };
}

}  // namespace vellumo::WorkspaceScreens
