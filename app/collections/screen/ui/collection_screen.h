// CollectionScreen: one collection in a workspace pane.
//
// From top to bottom: the header (the collection's path, icon and editable
// title, the search field and the header buttons), the trash banner of a
// collection in the trash, the view toolbar (view tabs, the view menu, the
// filter, sort and group controls, the new-entry button), and the body: the
// active view's entries as a table or a list, or the loading, empty,
// no-matches, error or not-found state. Everything it shows comes from the
// collection's state holder; every action becomes an event of the holder
// or a call of its hooks. It never reads or writes the store itself.
#pragma once

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collections/editors/ui/entry_value_editor.h"
#include "collections/popovers/ui/view_popover_context.h"
#include "collections/screen/collection_view_controller.h"
#include "collections/screen/entry_view_rules.h"
#include "collections/screen/ui/entry_actions.h"
#include "collections/screen/ui/entry_list_view.h"
#include "collections/screen/ui/entry_table_view.h"
#include "collections/screen/ui/templates_dialog.h"
#include "platform/subscription.h"
#include "platform/task_scope.h"
#include "ui_services/notice.h"
#include "ui_services/ui/pane_toolbar.h"

class QStackedLayout;
class QLabel;

namespace vellumo {

namespace kits {
class TyButton;
class TyCountBadge;
class TyEmptyState;
class TyHeaderBar;
class TyIconButton;
class TyInlineEditable;
class TySearchField;
class TyTabBar;
class TyBreadcrumbBar;
}  // namespace kits

class PageRowIcon;
class PendingTimer;
class TimerSource;

struct CollectionScreenTexts {
  EntryTableTexts table;
  EntryListTexts list;
  ValueEditorTexts valueEditors;
  ViewPopoverWords popovers;
  QString untitled = QStringLiteral("Untitled");
  QString titleColumn = QStringLiteral("Name");
  QString searchPlaceholder = QStringLiteral("Search titles and text");
  QString searchLabel = QStringLiteral("Search in collection");
  QString search = QStringLiteral("Search");
  QString closeSearch = QStringLiteral("Close search");
  QString more = QStringLiteral("More collection options");
  QString viewMore = QStringLiteral("View options");
  QString filter = QStringLiteral("Filter"), sort = QStringLiteral("Sort"), group = QStringLiteral("Group");
  std::function<QString(int)> filterCount = [](int n) { return QString::number(n); };
  std::function<QString(int)> sortCount = [](int n) { return QString::number(n); };
  QString newEntry = QStringLiteral("New entry");
  QString newEntryFromTemplate = QStringLiteral("New entry from a template");
  QString blankEntry = QStringLiteral("Empty");
  QString untitledTemplate = QStringLiteral("Untitled template");
  QString emptyTitle = QStringLiteral("No entries yet."), emptyMessage;
  QString noMatchesTitle = QStringLiteral("No entries match the filters."), noMatchesMessage;
  QString clearFilters = QStringLiteral("Clear filters");
  QString errorTitle = QStringLiteral("Couldn't open the collection."), retry = QStringLiteral("Try again");
  QString notFoundTitle = QStringLiteral("This page no longer exists."), notFoundMessage,
          goBack = QStringLiteral("Go back");
  QString inTrash = QStringLiteral("This collection is in the Trash."), restore = QStringLiteral("Restore");
  QString failedTitle = QStringLiteral("Couldn't save"), failedHint;
  QString lastView = QStringLiteral("A collection needs at least one view.");
  QString viewDeleted = QStringLiteral("View deleted"), viewDeletedHint;
  QString undo = QStringLiteral("Undo");
  QString rename = QStringLiteral("Rename"), duplicate = QStringLiteral("Duplicate view"),
          layout = QStringLiteral("Layout"), deleteView = QStringLiteral("Delete view"),
          newView = QStringLiteral("New view"), openAsPage = QStringLiteral("Edit page"),
          exportCsv = QStringLiteral("Export CSV…"), properties = QStringLiteral("Properties…");
  std::function<QString(const QString&)> copyName = [](const QString& n) { return n + QStringLiteral(" (copy)"); };
  QString tableType = QStringLiteral("Table"), listType = QStringLiteral("List");
  QString cancel = QStringLiteral("Cancel"), create = QStringLiteral("Create"), save = QStringLiteral("Save");
  QString newViewMessage, renameViewMessage;
  QString location = QStringLiteral("Location");
  QString viewProperties = QStringLiteral("Visible properties");
  QString templates = QStringLiteral("Entry templates…");
  TemplatesDialogTexts templatesDialog;
};

// How the screen reaches the workspace around it; every hook may be absent.
struct CollectionScreenHooks {
  std::function<void(const std::string& pageUid)> open;          // in this pane
  std::function<void(const std::string& pageUid)> openInNewTab;  // a kept tab
  // A created entry: opened in a new tab, marked as just created.
  std::function<void(const Page& page)> openCreated;
  std::function<void()> goBack;
  std::function<bool()> canGoBack;
  // The pane's location now names this view (replacing the current one).
  std::function<void(const std::string& viewUid)> recordView;
  std::function<void()> openAsPage;
  // Exports the collection as a CSV file, over `context`.
  std::function<void(QWidget* context, const Page& collection)> exportCsv;
  std::function<void(const Page& collection)> restoreFromTrash;
  // The page menu of an entry, and the collection's own page actions.
  std::function<std::vector<kits::TyMenuEntry>(const Page& entry)> entryMenu;
  std::function<std::vector<kits::TyMenuEntry>(const Page& collection)> collectionMenu;
  std::function<void(const std::string& address)> openLink;
  // Adds an option to a property from a cell's option editor.
  std::function<QCoro::Task<PropertyOption>(std::string propertyUid, std::string name)> addOption;
  // What a cell's relation editor reads and creates.
  RelationEditorPorts relation;
  // Tells the tabs that this collection was edited (before each edit).
  std::function<void()> edited;
  // The local day now, for the filter editor; absent: the system's.
  std::function<QDate()> today;
  // The properties dialog of the collection, and the dialog of one
  // property, over `context`.
  std::function<void(QWidget* context, const std::string& collectionUid)> openProperties;
  std::function<void(QWidget* context, const std::string& propertyUid)> editProperty;
  // Moves an entry template to the trash (confirmed and reported there).
  std::function<void(const Page& page)> moveToTrash;
};

class CollectionScreen final : public PaneContent {
 public:
  static constexpr std::chrono::milliseconds kSearchPause{150};
  static constexpr int kCompactBelow = 860;

  // Shares the holder (the screen closes it when it goes) and borrows the
  // timers and the notice sink (may be null), which must outlive it.
  CollectionScreen(std::shared_ptr<CollectionViewController> controller, CollectionScreenTexts texts,
                   CollectionScreenHooks hooks, TimerSource& timers, NoticeSink* notices,
                   const PaneToolbar& toolbar, QWidget* parent = nullptr);
  ~CollectionScreen() override;
  CollectionScreen(const CollectionScreen&) = delete;
  CollectionScreen& operator=(const CollectionScreen&) = delete;

  void setToolbar(const PaneToolbar& toolbar) override;
  // The pane's route names another view.
  void selectRoutedView(const std::optional<std::string>& viewUid);

  CollectionViewController& controller() const { return *controller_; }
  void openSearch();
  void closeSearch();
  void newEntry(bool useDefaultTemplate, bool editInPlace, std::optional<std::string> templateUid = std::nullopt);
  void selectView(std::string viewUid);
  void addView();
  void renameView(const CollectionView& view);
  // `anchor`: the control the view properties popover opens under (none:
  // the view tabs).
  std::vector<kits::TyMenuEntry> viewMenuItems(const CollectionView& view, QWidget* anchor = nullptr);
  std::vector<kits::TyMenuEntry> collectionMenuItems();
  std::vector<kits::TyMenuEntry> templateMenuItems();
  // The collection's entry templates in their dialog.
  void openTemplates();
  // The title column's label: the collection's own, else the default.
  QString titleLabel() const;
  // The view popovers, anchored below `opener` (or `anchor`, global).
  void openFilterPopover(QWidget* opener, std::optional<ViewFilter> initial = std::nullopt,
                         std::optional<QRectF> anchor = std::nullopt);
  void openSortPopover(QWidget* opener);
  void openGroupPopover(QWidget* opener);
  void openViewProperties(const CollectionView& view, QWidget* opener);
  bool hasQuery() const;
  bool compact() const { return compact_; }

  // Parts, for tests.
  EntryTableView* table() const { return table_; }
  EntryListView* list() const { return list_; }
  kits::TySearchField* searchField() const { return searchField_; }
  kits::TyTabBar* tabs() const { return tabs_; }
  QWidget* body() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  template <typename Event>
  void send(Event event) {
    controller_->add(std::move(event));
  }
  template <typename Event>
  void sendEdit(Event event) {
    if (hooks_.edited) hooks_.edited();
    controller_->add(std::move(event));
  }
  void onState(const CollectionViewState& state);
  void showNotice(const CollectionViewState& state);
  void buildHeader();
  void buildToolbar();
  void updateHeader(const CollectionViewState& state);
  void updateToolbar(const CollectionViewState& state);
  void updateBody(const CollectionViewState& state);
  void updateActiveViewConfig(const std::function<CollectionViewConfig(CollectionViewConfig)>& change);
  EntryActions entryActions(const CollectionViewState& state) const;
  EntryTableCallbacks tableCallbacks();
  void editCell(const std::string& entryUid, const PropertyDef& property, QRectF cell);
  void clearFilters();
  ViewPopoverContext popoverContext() const;
  void openPopover(QWidget* opener, QWidget* content, double maxHeight, const QString& title,
                   std::optional<QRectF> anchor = std::nullopt);
  void placeHeaderControls();
  void searchTyped(const QString& text);

  std::shared_ptr<CollectionViewController> controller_;
  CollectionScreenTexts texts_;
  CollectionScreenHooks hooks_;
  TimerSource& timers_;
  NoticeSink* notices_;
  PaneToolbar toolbar_;
  EntryViewRules rules_ = EntryViewRules::standard();
  kits::TyHeaderBar* header_ = nullptr;
  QWidget* titleRow_ = nullptr;
  kits::TyBreadcrumbBar* path_ = nullptr;
  QWidget* pathChevron_ = nullptr;
  PageRowIcon* titleIcon_ = nullptr;
  kits::TyInlineEditable* title_ = nullptr;
  kits::TySearchField* searchField_ = nullptr;
  kits::TyIconButton* searchButton_ = nullptr;
  kits::TyIconButton* moreButton_ = nullptr;
  QWidget* banner_ = nullptr;
  QWidget* toolbarRow_ = nullptr;
  kits::TyTabBar* tabs_ = nullptr;
  kits::TyIconButton* viewMore_ = nullptr;
  struct Control {
    kits::TyButton* wide = nullptr;
    kits::TyIconButton* narrow = nullptr;
    kits::TyCountBadge* badge = nullptr;
  };
  Control filter_, sort_, group_;
  QWidget* controlsGap_ = nullptr;
  kits::TyButton* newEntryButton_ = nullptr;
  kits::TyIconButton* templateButton_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  QWidget* blank_ = nullptr;
  QWidget* skeleton_ = nullptr;
  kits::TyEmptyState* error_ = nullptr;
  kits::TyEmptyState* notFound_ = nullptr;
  kits::TyEmptyState* empty_ = nullptr;
  kits::TyEmptyState* noMatches_ = nullptr;
  kits::TyButton* goBackButton_ = nullptr;
  kits::TyButton* emptyNewEntry_ = nullptr;
  EntryTableView* table_ = nullptr;
  EntryListView* list_ = nullptr;
  std::unique_ptr<PendingTimer> searchTimer_;
  std::optional<CollectionNotice> shownNotice_;
  std::optional<CollectionNotice> lastStateNotice_;
  std::optional<std::string> pendingTitleEdit_;
  bool compact_ = false;
  bool searchShown_ = false;
  int seenFocusRequest_ = 0;
  bool firstToolbar_ = true;
  Subscription subscription_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
