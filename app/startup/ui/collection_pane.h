// The collection screen as a workspace pane shows it: a state holder of its
// own, its texts in the window's language, and its hooks
// reaching the workspace's navigator, page actions, notices and the
// application that opens web and mail addresses.
#pragma once

#include <functional>
#include <string>

#include "pages/menu/page_menu.h"
#include "platform/provider.h"
#include "shell/ui/pane_screens.h"

namespace vellumo {

class AppDatabase;
class Clock;
class CollectionRepository;
class CollectionService;
class CollectionViewController;
class ColorSettings;
class CreateCollectionEntry;
class ExternalLinks;
class NewPropertyController;
class NoticeSink;
class PageNavigator;
class PageRepository;
class PropertiesController;
class PropertyController;
class PropertyOptionActions;
class UpdateCellValue;
class WorkspaceRootState;

namespace WorkspaceScreens {

// What the collection screens and panels reach, each when it is built.
struct CollectionServices {
  // A new state holder of one collection or property for each use.
  Provider<CollectionViewController, std::string> view;
  Provider<PropertiesController, std::string> properties;
  Provider<PropertyController, std::string> property;
  Provider<NewPropertyController, std::string> newProperty;
  Provider<CollectionService> service;
  Provider<ColorSettings> colors;
  Provider<AppDatabase> database;
  Provider<CreateCollectionEntry> createEntry;
  Provider<PageRepository> pages;
  Provider<CollectionRepository> collections;
  Provider<UpdateCellValue> updateCell;
  Provider<PropertyOptionActions> options;
  Provider<ExternalLinks> links;
  Provider<NoticeSink> notices;
  Provider<Clock> clock;
};

// Builds collection routes' panes; `menu` is the page menu of rows in the
// workspace's lists, which entries share.
// `exportCsv` exports a collection as a CSV file; may be empty.
void installCollection(PaneScreens& screens, CollectionServices services, WorkspaceRootState& root, PageMenuHooks menu,
                       std::function<void(QWidget* context, const Page& collection)> exportCsv);
// The properties panel under a collection entry's title, over the store's
// services and the workspace's notices; its relation editors open pages
// through `navigator`. None without the collection store.
std::function<QWidget*(const Page& entry, bool readOnly)> entryPropertiesPanel(const CollectionServices& services,
                                                                             PageNavigator& navigator);
// A collection's properties panel, as the inspector's Properties tab shows
// it, opening its property dialogs over the store's services; none without
// the collection store.
std::function<QWidget*(const std::string& collectionUid, QWidget* parent)> collectionPropertiesPanel(
    CollectionServices services, PageNavigator& navigator);
}  // namespace WorkspaceScreens

}  // namespace vellumo
