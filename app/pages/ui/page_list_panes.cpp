/*
 * Builds the trash, archive and recent pages panes. Each make function reads the text catalogues
 * from the parent widget, creates a parts object with the texts and the list holder, builds the
 * screen on top of it, and lets shown tie the parts to the pane and set the toolbar. The trash
 * also carries the machinery for deleting for good, whose confirmation dialog needs the pane;
 * since the pane is made after that machinery, the two meet through a shared pointer that is
 * filled last.
 */
#include "pages/ui/page_list_panes.h"

#include <QPointer>

#include "kits/fenwyk/fw_icons.h"
#include "l10n/locale.h"
#include "l10n/relative_time.h"
#include "pages/host_page_notices.h"
#include "pages/page_actions.h"
#include "pages/root_lists.h"
#include "pages/trash_actions.h"
#include "pages/ui/root_list_screens.h"
#include "ui_services/ui/app_dialogs.h"
#include "store/pages/page_reader.h"
#include "store/pages/purge_trash.h"

namespace vellumo {
namespace {

using ListCatalogues = PageCatalogues;

// Adapts a catalogue's count text to the callbacks the text structs take: the int widens to
// qint64, and the QString comes back as UTF-8.
std::function<std::string(int)> counted(std::function<QString(qint64)> text) {
  return [text = std::move(text)](int n) { return text(n).toStdString(); };
}

// One set of texts serves both the trash and the archive pane, so each of the two also carries the
// other's texts.
RootListTexts rootListTextsOf(const ListCatalogues& c) {
  const AppLocalizations& app = c.app;
  RootListTexts t;
  t.trash = {.title = app.trashTitle(),
             .emptyIcon = kits::FwIcons::trashCan,
             .emptyTitle = app.trashEmptyTitle(),
             .emptyBody = app.trashEmptyBody(),
             .emptyHint = app.trashEmptyHowTo(),
             .emptyHintWord = app.moveToTrash(),
             .emptyHintIcon = kits::FwIcons::trashCan,
             .emptyKey = QStringLiteral("trash-empty")};
  t.archive = {.title = app.archivedTitle(),
               .emptyIcon = kits::FwIcons::archive,
               .emptyTitle = app.archiveEmptyTitle(),
               .emptyBody = app.archiveEmptyBody(),
               .emptyHint = app.archiveEmptyHowTo(),
               .emptyHintWord = app.archiveAction(),
               .emptyHintIcon = kits::FwIcons::archive,
               .emptyKey = QStringLiteral("archive-empty")};
  // Each lambda captures app by copy, although app is a reference here. The callbacks run long
  // after the catalogues passed in are gone, because the make functions pass a temporary.
  t.ages = {.deletedAgo = counted([app](qint64 n) { return app.trashDeletedDaysAgo(n); }),
            .deletedYesterday = app.trashDeletedYesterday().toStdString(),
            .removedIn = counted([app](qint64 n) { return app.trashRemovedInDays(n); }),
            .removedTomorrow = app.trashRemovedTomorrow().toStdString(),
            .archivedAgo = counted([app](qint64 n) { return app.archivedDaysAgo(n); }),
            .archivedYesterday = app.archivedYesterday().toStdString(),
            .moreSubpages = counted([app](qint64 n) { return app.moreSubpagesCount(n); })};
  t.titles = {.topLevel = app.searchTypePages().toStdString(), .untitled = c.core.untitledPageTitle().toStdString()};
  t.emptyTrash = app.emptyTrashConfirm();
  t.restore = app.restoreConfirm();
  t.open = app.urlEditorOpen();
  t.deleteForever = app.deleteForeverAction();
  t.unarchive = app.unarchiveAction();
  t.moveToTrash = app.moveToTrash();
  return t;
}

// The two messages are callbacks, since their wording depends on a count known only when the
// question is asked. The cancel label comes from the kit's catalogue, the rest from the
// application's.
TrashActionTexts trashActionTextsOf(const ListCatalogues& c) {
  const AppLocalizations& app = c.app;
  return {.emptyQuestion = app.emptyTrashTitle().toStdString(),
          .emptyMessage = counted([app](qint64 n) { return app.emptyTrashBody(n); }),
          .emptyConfirm = app.emptyTrashConfirm().toStdString(),
          .emptied = app.trashEmptiedNotice().toStdString(),
          .deleteQuestion = app.deleteForeverTitle().toStdString(),
          .deleteMessage = counted([app](qint64 n) { return app.deleteForeverBody(n); }),
          .deleteConfirm = app.deleteForeverConfirm().toStdString(),
          .deleted = app.deletedForeverNotice().toStdString(),
          .cancel = c.kit.cancelButton().toStdString()};
}

// Asks over the pane in `view` once it is there, with the application's
// confirmation dialog; a pane that is gone answers no.
AskConfirm confirmOver(std::shared_ptr<QPointer<QWidget>> view) {
  // The view is looked up when a question is asked, not when this callback is made, because at
  // that time there is no pane yet. The question is taken by value, so it lives in the coroutine's
  // frame while the dialog is open.
  return [view = std::move(view)](ConfirmQuestion question) -> QCoro::Task<bool> {
    if (!*view) co_return false;
    auto ask = AppDialogs::confirm(view->data(), QString::fromStdString(question.cancel),
                                QString::fromStdString(question.confirm), QString::fromStdString(question.title),
                                QString::fromStdString(question.message));
    co_return co_await std::move(ask);
  };
}

// Deleting for good with what it needs; it lives until the pane and the
// last deletion it started are gone.
struct TrashDeleting {
  TrashDeleting(const PageListPaneDeps& deps, std::shared_ptr<QPointer<QWidget>> pane, const ListCatalogues& catalogues)
      : purge(deps.purgeTrash()),
        reader(deps.database),
        notices(deps.host),
        actions(*purge, reader, deps.host, notices, confirmOver(std::move(pane)), trashActionTextsOf(catalogues)) {}

  // The order of these members matters: actions is constructed from the purge, the reader and the
  // notices, so it is declared last. That way it is built after them and destroyed before them.
  std::shared_ptr<PurgeTrash> purge;
  PageReader reader;
  HostPageNotices notices;
  TrashActions actions;
};

// What a pane owns besides its widgets. A child of the pane, so it goes
// after the pane's own members (its subscription first).
class TrashParts final : public QObject {
 public:
  TrashParts(const PageListPaneDeps& deps, const ListCatalogues& catalogues)
      : texts(rootListTextsOf(catalogues)),
        holder(deps.database),
        deleting(std::make_shared<TrashDeleting>(deps, pane, catalogues)) {}

  // Declared before deleting, whose constructor takes a copy of this pointer; placed after it, the
  // copy would be made from a member not yet constructed. It holds no widget until makeTrashPane
  // stores the pane in it.
  std::shared_ptr<QPointer<QWidget>> pane = std::make_shared<QPointer<QWidget>>();
  RootListTexts texts;
  TrashListHolder holder;
  std::shared_ptr<TrashDeleting> deleting;
  // Points at the actions but shares ownership of the whole TrashDeleting. Whoever holds the
  // result keeps the purge, the reader and the notices alive too, even after this object has gone.
  std::shared_ptr<TrashActions> actions() const { return {deleting, &deleting->actions}; }
};

// The archive pane's counterpart of TrashParts, without the deleting: nothing here asks for a
// confirmation, so no pointer back to the pane is needed.
class ArchiveParts final : public QObject {
 public:
  ArchiveParts(const PageListPaneDeps& deps, const ListCatalogues& catalogues)
      : texts(rootListTextsOf(catalogues)), holder(deps.database) {}

  RootListTexts texts;
  ArchiveListHolder holder;
};

RecentListTexts recentListTextsOf(const ListCatalogues& c) {
  const AppLocalizations& app = c.app;
  return {.look = {.title = recentPagesTitle(app),
                   .emptyIcon = kits::FwIcons::clock,
                   .emptyTitle = app.noPagesOpenedYet(),
                   .emptyBody = app.openedPagesAppearHere(),
                   .emptyHint = {},
                   .emptyHintWord = {},
                   .emptyHintIcon = kits::FwIcons::clock,
                   .emptyKey = QStringLiteral("recent-empty")},
          .titles = {.topLevel = app.searchTypePages().toStdString(), .untitled = c.core.untitledPageTitle().toStdString()},
          .openedAgo = [core = c.core](Page::Time now, Page::Time time) {
            // Uses the captured copy of the core catalogue, because this runs after the catalogues
            // passed in have gone.
            return RelativeTime::format(core, now, time);
          },
          .menu = pageMenuTexts(app)};
}

// Keeps its own copy of the menu hooks, so the view's context is filled from an object that lives
// as long as the pane and not from the caller's deps.
class RecentParts final : public QObject {
 public:
  RecentParts(const PageListPaneDeps& deps, const ListCatalogues& catalogues)
      : texts(recentListTextsOf(catalogues)), menuHooks(deps.menuHooks), holder(deps.database) {}

  RecentListTexts texts;
  PageMenuHooks menuHooks;
  RecentListHolder holder;
};

// Callers pass the texts held by the pane's parts, not a fresh set, so they stay available for the
// pane's whole life.
RootListContext listContext(const PageListPaneDeps& deps, const RootListTexts& texts) {
  return {.actions = deps.actions, .clock = deps.clock, .texts = texts, .openPage = deps.openPage};
}

// The last step of each make function. Until setParent runs nothing owns the parts; from then on
// they are deleted with the pane.
PaneContent* shown(PaneContent* pane, const PaneToolbar& toolbar, QObject* parts) {
  parts->setParent(pane);
  pane->setToolbar(toolbar);
  return pane;
}

}  // namespace

// Each catalogue falls back to English by itself, so a context that has only the application's
// catalogue gives those texts in its language and the core and kit texts in English. value_or
// evaluates its argument first, so the English ones are loaded even when they are not needed.
PageCatalogues pageCataloguesOf(const QObject* context) {
  const Locale english = Locale::parse("en");
  return {AppLocalizations::maybeOf(context).value_or(AppLocalizations::load(english)),
          VellumoCoreLocalizations::maybeOf(context).value_or(VellumoCoreLocalizations::load(english)),
          TessaryLocalizations::maybeOf(context).value_or(TessaryLocalizations::load(english))};
}

QString recentPagesTitle(const AppLocalizations& app) { return app.recentPages(); }

// Designated initialisers have to follow the order in which PageMenuTexts declares its fields, so
// a new label goes at the matching place. A field left out here compiles and keeps its default.
PageMenuTexts pageMenuTexts(const AppLocalizations& app) {
  return {.open = app.urlEditorOpen(),
          .openInNewTab = app.openInNewTabMenu(),
          .openToTheSide = app.openToTheSide(),
          .noRoomBeside = app.noRoomForPage(),
          .onlyBesidePage = app.onlyBesidePageOrCollection(),
          .newSubpage = app.newSubpage(),
          .newEntry = app.newEntry(),
          .pin = app.pinAction(),
          .unpin = app.unpinAction(),
          .moveTo = app.moveToEllipsis(),
          .duplicate = app.duplicateAction(),
          .copyLink = app.copyLinkAction(),
          .saveAsTemplate = app.saveAsTemplate(),
          .info = app.inspectorInfo(),
          .openInMap = app.openInMap(),
          .fullWidth = app.fullWidthToggle(),
          .tableOfContents = app.tableOfContents(),
          .archive = app.archiveAction(),
          .unarchive = app.unarchiveAction(),
          .moveToTrash = app.moveToTrash(),
          .moveUp = app.moveUpMenu(),
          .moveDown = app.moveDownMenu()};
}

PaneContent* makeTrashPane(const PageListPaneDeps& deps, const PaneToolbar& toolbar, QWidget* parent) {
  auto* parts = new TrashParts(deps, pageCataloguesOf(parent));
  // The parts come first because the screen is built on their holder, actions and texts. The pane
  // is stored in the shared pointer right after it exists; until then each confirmation is
  // answered with no, so nothing could be deleted from within the screen's constructor.
  auto* pane = new TrashScreen(parts->holder, parts->actions(), listContext(deps, parts->texts), parent);
  *parts->pane = pane;
  return shown(pane, toolbar, parts);
}

PaneContent* makeArchivePane(const PageListPaneDeps& deps, const PaneToolbar& toolbar, QWidget* parent) {
  auto* parts = new ArchiveParts(deps, pageCataloguesOf(parent));
  return shown(new ArchiveScreen(parts->holder, listContext(deps, parts->texts), parent), toolbar, parts);
}

// The context takes its texts and menu hooks from the parts, which shown then makes a child of the
// view.
PaneContent* makeRecentPane(const PageListPaneDeps& deps, const PaneToolbar& toolbar, QWidget* parent) {
  auto* parts = new RecentParts(deps, pageCataloguesOf(parent));
  const RecentListContext context{.actions = deps.actions,
                                  .clock = deps.clock,
                                  .texts = parts->texts,
                                  .menuHooks = parts->menuHooks,
                                  .openPage = deps.openPage};
  return shown(new RecentPagesView(parts->holder, context, parent), toolbar, parts);
}

}  // namespace vellumo
