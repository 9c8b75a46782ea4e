#include "startup/ui/collection_pane.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrl>

#include "collections/editors/ui/value_editor_catalogue.h"
#include "collections/entry_properties/ui/entry_properties_panel.h"
#include "collections/screen/ui/collection_screen.h"
#include "l10n/app_localizations.h"
#include "pages/page_actions.h"
#include "pages/ui/page_list_panes.h"
#include "platform/clock.h"
#include "platform/service_locator.h"
#include "platform/timer_source.h"
#include "platform/url_opener.h"
#include "store/collection_screen/collection_entry_loader.h"
#include "store/collections/collection_repository.h"
#include "store/collections/property_option_actions.h"
#include "store/collections/update_cell_value.h"
#include "store/engine/app_database.h"
#include "store/engine/data_changes.h"
#include "store/pages/collection_entry_reader.h"
#include "store/pages/page_repository.h"
#include "shell/page_navigator.h"
#include "shell/tab_route.h"
#include "shell/tabs_controller.h"
#include "startup/workspace_root_state.h"

namespace vellumo::WorkspaceScreens {
namespace {

QString typeNameOf(const AppLocalizations& app, PropertyType type) {
  switch (type.value()) {
    case PropertyType::select: return app.propertyTypeSelect();
    case PropertyType::multiSelect: return app.propertyTypeMultiSelect();
    case PropertyType::checkbox: return app.propertyTypeCheckbox();
    case PropertyType::url: return app.propertyTypeUrl();
    case PropertyType::createdTime: return app.propertyTypeCreatedTime();
    case PropertyType::editedTime: return app.propertyTypeEditedTime();
    case PropertyType::unsupported: return app.propertyTypeUnsupported();
    default: return QString::fromUtf8(type.name().data(), qsizetype(type.name().size()));
  }
}

ValueWords valueWordsOf(const PageCatalogues& c) {
  const AppLocalizations& app = c.app;
  return ValueWords{app.boxCheckedLabel().toStdString(), app.boxUncheckedLabel().toStdString(),
                    app.searchEditedToday().toStdString(), c.core.untitledPageTitle().toStdString()};
}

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

  const ValueWords words = valueWordsOf(c);
  const auto typeName = [app](PropertyType type) { return typeNameOf(app, type); };
  EntryTableTexts& table = t.table;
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
  table.typeName = typeName;
  table.words = words;
  table.locale = locale;
  EntryListTexts& list = t.list;
  list.newEntry = t.newEntry;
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

bool canGoBack(WorkspaceRootState& root) {
  const WorkspaceTab* tab = root.tabs().state().activeTab();
  return tab && tab->activeHistory().index() > 0;
}

}  // namespace

void installCollection(PaneScreens& screens, ServiceLocator& services, WorkspaceRootState& root, PageMenuHooks menu,
                       std::function<void(QWidget* context, const Page& collection)> exportCsv) {
  if (!services.isRegistered<CollectionViewController>()) return;
  auto build = [&services, &root, menu, exportCsv](const TabRoute& route, const PaneToolbar& toolbar,
                                        QWidget* parent) -> PaneContent* {
    const std::string uid = route.uid().value_or(std::string());
    auto controller = services.getWith<CollectionViewController, std::string, std::monostate>(uid, {});
    controller->add(LoadCollection{route.viewUid()});
    PageNavigator& navigator = root.navigator();
    PageActions* actions = root.pageActions();
    auto notices = services.isRegistered<NoticeSink>() ? services.get<NoticeSink>() : nullptr;
    auto links = services.get<UrlOpener>();
    auto scope = std::make_shared<TaskScope>();

    CollectionScreenHooks hooks;
    hooks.open = [&navigator, scope](const std::string& page) { scope->start(navigator.open(page), "navigator"); };
    hooks.openInNewTab = [&navigator, scope](const std::string& page) {
      scope->start(navigator.open(page, true, false), "navigator");
    };
    hooks.openCreated = [&navigator](const Page& page) {
      navigator.dispatchOpen(TabRoute::page(page.uid, std::nullopt, std::nullopt, true), true);
    };
    hooks.goBack = [&root] { root.tabs().send(TabsEvents::HistoryBack{}); };
    hooks.canGoBack = [&root] { return canGoBack(root); };
    hooks.recordView = [&navigator, uid](const std::string& view) {
      navigator.dispatchOpen(TabRoute::collection(uid, view), false, false, true);
    };
    hooks.openAsPage = [&navigator, uid] { navigator.dispatchOpen(TabRoute::page(uid), false, false, true); };
    hooks.exportCsv = exportCsv;
    hooks.openLink = [links](const std::string& address) { links->open(QUrl(QString::fromStdString(address))); };
    if (services.isRegistered<PropertyOptionActions>()) {
      auto options = services.get<PropertyOptionActions>();
      hooks.addOption = [options](std::string property, std::string name) {
        return options->add(std::move(property), std::move(name));
      };
    }
    if (services.isRegistered<AppDatabase>()) {
      auto database = services.get<AppDatabase>();
      auto entries = std::make_shared<CollectionEntryReader>(*database);
      hooks.entriesOf = [database, entries](std::string collectionUid) {
        return entries->entriesOf(std::move(collectionUid));
      };
    }
    if (services.isRegistered<Clock>()) {
      auto clock = services.get<Clock>();
      hooks.today = [clock] { return QDateTime::fromMSecsSinceEpoch(clock->nowMs()).date(); };
    }
    if (actions) {
      hooks.restoreFromTrash = [actions, scope](const Page& page) {
        scope->start(actions->restoreFromTrash(nullptr, page), "trash");
      };
      hooks.entryMenu = [actions, menu](const Page& page) {
        const PageMenuTexts texts = pageMenuTexts(pageCataloguesOf(nullptr).app);
        PageMenuRequest request{nullptr, page, PageMenuOrigin::list};
        return PageMenu::buildItems(*actions, menu, texts, request);
      };
      hooks.collectionMenu = [actions, menu](const Page& page) {
        const PageMenuTexts texts = pageMenuTexts(pageCataloguesOf(nullptr).app);
        PageMenuRequest request{nullptr, page, PageMenuOrigin::header};
        return PageMenu::buildItems(*actions, menu, texts, request);
      };
    }
    const PageCatalogues catalogues = pageCataloguesOf(parent);
    auto* screen = new CollectionScreen(std::move(controller), screenTexts(catalogues, catalogues.app.localeName()),
                                        std::move(hooks), QtTimerSource::instance(), notices.get(), toolbar, parent);
    // The notice sink and the navigations' scope live as long as the screen.
    QObject::connect(screen, &QObject::destroyed, [notices, scope] { scope->end(); });
    return screen;
  };
  auto update = [](PaneContent& screen, const TabRoute& route) {
    if (auto* collection = dynamic_cast<CollectionScreen*>(&screen)) collection->selectRoutedView(route.viewUid());
  };
  screens.add(TabRouteKind::collection, std::move(build), std::move(update));
}

std::function<QWidget*(const Page& entry, bool readOnly)> entryPropertiesPanel(ServiceLocator& services) {
  if (!services.isRegistered<UpdateCellValue>() || !services.isRegistered<CollectionRepository>()) return {};
  auto database = services.get<AppDatabase>();
  auto pages = services.get<PageRepository>();
  auto collections = services.get<CollectionRepository>();
  auto update = services.get<UpdateCellValue>();
  auto options = services.isRegistered<PropertyOptionActions>() ? services.get<PropertyOptionActions>() : nullptr;
  auto links = services.get<UrlOpener>();
  auto notices = services.isRegistered<NoticeSink>() ? services.get<NoticeSink>() : nullptr;
  auto loader = std::make_shared<CollectionEntryLoader>(*database, *pages, *collections);
  return [database, pages, collections, update, options, links, notices, loader](const Page& entry,
                                                                                bool readOnly) -> QWidget* {
    EntryPropertiesPorts ports;
    ports.load = [loader](std::string uid) { return loader->load(std::move(uid)); };
    ports.write = [update](std::string page, std::string property, std::optional<PropertyValue> value) {
      return update->call(std::move(page), std::move(property), std::move(value));
    };
    ports.watch = [database](std::function<void()> onChange) {
      return DataChanges::watch(*database, [onChange = std::move(onChange)](std::int64_t) { onChange(); });
    };
    auto controller = std::make_shared<EntryPropertiesController>(entry.uid, std::move(ports), QtTimerSource::instance());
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
    texts.typeName = [app](PropertyType type) { return typeNameOf(app, type); };
    texts.words = valueWordsOf(catalogues);
    texts.locale = app.localeName();
    EntryEditServices edits;
    if (options) {
      edits.addOption = [options](std::string property, std::string name) {
        return options->add(std::move(property), std::move(name));
      };
    }
    edits.openLink = [links](const std::string& address) { links->open(QUrl(QString::fromStdString(address))); };
    edits.texts = valueEditorTexts(app, catalogues.core);
    auto* panel = new EntryPropertiesPanel(std::move(controller), readOnly, std::move(texts), std::move(edits),
                                           notices.get());
    // The services the panel reads and writes through live as long as it.
    QObject::connect(panel, &QObject::destroyed, [database, pages, collections, update, options, links, notices, loader] {});
    return panel;
  };
}

}  // namespace vellumo::WorkspaceScreens
