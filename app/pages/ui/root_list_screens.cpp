/*
 * Turns a list holder's state into the rows of a pane: each screen shows the state it finds when
 * built, then shows again on each change it is told of, making all its rows anew. A state without
 * groups means loading, while an empty list of groups goes to the list as no rows. Row callbacks
 * hold copies of their page and a guarded pointer to the pane, because the actions they start run
 * as detached tasks that can outlast it. Deletions from the trash also share ownership of the
 * object that carries them out.
 */
#include "pages/ui/root_list_screens.h"

#include <QPointer>
#include <QVBoxLayout>

#include "kits/tessary/ui/ty_button.h"
#include "pages/page_actions.h"
#include "pages/trash_actions.h"
#include "pages/ui/group_list_screen.h"
#include "platform/clock.h"
#include "platform/detached_task.h"

namespace vellumo {

using namespace kits;

namespace {

constexpr const char* kArea = "pages";

// Awaits a task of any result type and drops the result, giving the plain Task<void> that is
// started detached. The task is taken by value, so it lives in this coroutine's frame for as long
// as it runs.
template <typename T>
QCoro::Task<void> finished(QCoro::Task<T> task) {
  co_await std::move(task);
}
template <typename T>
void runAction(QCoro::Task<T> task) {
  startDetached(finished(std::move(task)), kArea);
}
// The same, keeping `owner` alive until the task ends.
template <typename T>
QCoro::Task<void> finishedWith(std::shared_ptr<TrashActions> owner, QCoro::Task<T> task) {
  co_await std::move(task);
  // `owner` is a parameter and so part of the coroutine's frame: the actions object stays alive
  // across the await even if the pane and its callbacks are gone by then. The share is given up
  // only here, after the task has ended.
  owner.reset();
}
template <typename T>
void runTrashAction(std::shared_ptr<TrashActions> owner, QCoro::Task<T> task) {
  startDetached(finishedWith(std::move(owner), std::move(task)), kArea);
}

// Runs in the screens' member initialisers, when most of their own members are not set yet, so it
// may use `pane` only as a plain widget. The pane owns the list as its child.
GroupListScreen* fill(QWidget* pane, GroupListLook look) {
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* list = new GroupListScreen(std::move(look), pane);
  layout->addWidget(list);
  return list;
}

QString titleOf(const Page& page, const PageTitleTexts& titles) {
  return QString::fromStdString(PageTitle::display(page, titles));
}

QString iconOf(const Page& page) { return QString::fromStdString(page.icon.value_or("")); }


}  // namespace

// The aliasing constructor over an empty pointer gives a shared_ptr that points at `trash` but
// owns nothing: copies of it never delete the object. Both constructors can thus share one code
// path, and the lifetime stays with the caller here.
TrashScreen::TrashScreen(TrashListHolder& holder, TrashActions& trash, RootListContext context, QWidget* parent)
    : TrashScreen(holder, std::shared_ptr<TrashActions>(std::shared_ptr<void>(), &trash), std::move(context), parent) {}

TrashScreen::TrashScreen(TrashListHolder& holder, std::shared_ptr<TrashActions> trash, RootListContext context,
                         QWidget* parent)
    : PaneContent(parent), trash_(std::move(trash)), context_(std::move(context)), list_(fill(this, context_.texts.trash)) {
  auto* empty = new TyButton(context_.texts.emptyTrash, TyButtonKind::secondary);
  empty->setObjectName("trash-empty-trash");
  emptyButton_ = empty;
  list_->setHeaderButtons({empty});
  // Needs `list_` and `emptyButton_`, which show() uses at once, so it comes after both are set.
  show(holder.state());
  subscription_ = holder.subscribe([this](const RootListState<TrashGroup>& state) { show(state); });
}

void TrashScreen::setToolbar(const PaneToolbar& toolbar) { list_->applyToolbar(toolbar, {emptyButton_}); }

void TrashScreen::show(const RootListState<TrashGroup>& state) {
  // Hidden while loading as well as for an empty trash, so the button shows only when there are
  // groups to delete.
  emptyButton_->setVisible(state.groups && !state.groups->empty());
  if (!state.groups) {
    list_->showLoading();
    return;
  }
  const QPointer<QObject> view = this;
  const std::shared_ptr<TrashActions> trash = trash_;
  PageActions* actions = &context_.actions;
  // Set again for each state with a copy of its groups, so a press asks about the groups this pane
  // was showing and not about a later list.
  static_cast<TyButton*>(emptyButton_)->setOnPressed([trash, view, groups = *state.groups] {
    runTrashAction(trash, trash->confirmEmptyTrash(view, groups));
  });
  const RootListTexts& texts = context_.texts;
  // Read once, so that the ages in all rows are measured from the same moment.
  const GroupTime now = context_.clock.now();
  std::vector<GroupRow> rows;
  for (const TrashGroup& group : *state.groups) {
    const Page& page = group.root;
    // Copies the function and the page: the callback runs long after this call, when the `state`
    // it was made from may be gone.
    const auto open = [openPage = context_.openPage, page] {
      if (openPage) openPage(page);
    };
    const auto restore = [actions, view, page] { runAction(actions->restoreFromTrash(view, page)); };
    GroupRow row{.uid = "trash-group-" + page.uid,
                 .title = titleOf(page, texts.titles),
                 .subtitle = QString::fromStdString(
                     page.trashedAt ? GroupAge::trashSubtitle(*page.trashedAt, group.groupCount, now, texts.ages) : ""),
                 .collection = page.isCollection(),
                 .icon = iconOf(page),
                 .actionLabel = texts.restore,
                 .onAction = restore,
                 .onOpen = open,
                 .menu = {TyMenuItem{.label = texts.open, .onSelected = open},
                          TyMenuItem{.label = texts.restore, .onSelected = restore},
                          TyMenuItem{.label = texts.deleteForever, .onSelected = [trash, view, group] {
                                       runTrashAction(trash, trash->confirmDeleteGroup(view, group));
                                     }}}};
    rows.push_back(std::move(row));
  }
  list_->showRows(std::move(rows));
}

ArchiveScreen::ArchiveScreen(ArchiveListHolder& holder, RootListContext context, QWidget* parent)
    : PaneContent(parent), context_(std::move(context)), list_(fill(this, context_.texts.archive)) {
  show(holder.state());
  subscription_ = holder.subscribe([this](const RootListState<ArchiveGroup>& state) { show(state); });
}

void ArchiveScreen::setToolbar(const PaneToolbar& toolbar) { list_->applyToolbar(toolbar); }

// Follows the same steps as the trash pane, but the actions are held by plain pointer, so whoever
// owns them must keep them for the tasks started here.
void ArchiveScreen::show(const RootListState<ArchiveGroup>& state) {
  if (!state.groups) {
    list_->showLoading();
    return;
  }
  const QPointer<QObject> view = this;
  PageActions* actions = &context_.actions;
  const RootListTexts& texts = context_.texts;
  const GroupTime now = context_.clock.now();
  std::vector<GroupRow> rows;
  for (const ArchiveGroup& group : *state.groups) {
    const Page& page = group.root;
    const auto open = [openPage = context_.openPage, page] {
      if (openPage) openPage(page);
    };
    const auto unarchive = [actions, view, page] { runAction(actions->unarchive(view, page)); };
    GroupRow row{.uid = "archive-root-" + page.uid,
                 .title = titleOf(page, texts.titles),
                 .subtitle = QString::fromStdString(
                     page.archivedAt ? GroupAge::archiveSubtitle(*page.archivedAt, group.groupCount, now, texts.ages)
                                     : ""),
                 .collection = page.isCollection(),
                 .icon = iconOf(page),
                 .actionLabel = texts.unarchive,
                 .onAction = unarchive,
                 .onOpen = open,
                 .menu = {TyMenuItem{.label = texts.open, .onSelected = open},
                          TyMenuItem{.label = texts.unarchive, .onSelected = unarchive},
                          TyMenuItem{.label = texts.moveToTrash, .onSelected = [actions, view, page] {
                                       runAction(actions->moveToTrash(view, page));
                                     }}}};
    rows.push_back(std::move(row));
  }
  list_->showRows(std::move(rows));
}

RecentPagesView::RecentPagesView(RecentListHolder& holder, RecentListContext context, QWidget* parent)
    : PaneContent(parent), context_(std::move(context)), list_(fill(this, context_.texts.look)) {
  show(holder.state());
  subscription_ = holder.subscribe([this](const RootListState<RecentPage>& state) { show(state); });
}

void RecentPagesView::setToolbar(const PaneToolbar& toolbar) { list_->applyToolbar(toolbar); }

void RecentPagesView::show(const RootListState<RecentPage>& state) {
  if (!state.groups) {
    list_->showLoading();
    return;
  }
  const QPointer<QObject> view = this;
  const RecentListTexts& texts = context_.texts;
  // "Now" is read once for the whole list.
  const Page::Time now = context_.clock.now();
  std::vector<GroupRow> rows;
  for (const RecentPage& visit : *state.groups) {
    const Page& page = visit.page;
    const auto open = [openPage = context_.openPage, page] {
      if (openPage) openPage(page);
    };
    // A recent page is listed by visit and not by its place in the tree, so the menu gets no
    // siblings. The menu is built here with the row, for each state shown.
    const PageMenuRequest request{.view = view, .page = page, .origin = PageMenuOrigin::list, .siblings = {},
                                  .extraEntries = {}};
    rows.push_back(GroupRow{
        .uid = "recent-row-" + page.uid,
        .title = titleOf(page, texts.titles),
        .subtitle = texts.openedAgo ? texts.openedAgo(now, visit.openedAt) : QString(),
        .collection = page.isCollection(),
        .icon = iconOf(page),
        .actionLabel = {},
        .onAction = {},
        .onOpen = open,
        .menu = PageMenu::buildItems(context_.actions, context_.menuHooks, texts.menu, request)});
  }
  list_->showRows(std::move(rows));
}

}  // namespace vellumo
