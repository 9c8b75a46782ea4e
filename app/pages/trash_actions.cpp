/*
 * Runs the two permanent deletions of the trash screen behind a question. Each method awaits ask_,
 * goes on only when the user confirmed and the view still exists, hands the purge to
 * UiAction::runGuarded, and returns whether that run succeeded.
 */
#include "pages/trash_actions.h"

#include "store/pages/page_reader.h"
#include "store/pages/purge_trash.h"
#include "ui_services/ui_action.h"

namespace vellumo {
namespace {

// The current groups, read again at the moment of deleting.
QCoro::Task<void> emptyTrash(PageReader* reader, PurgeTrash* purge) {
  auto read = reader->trashGroups();
  const std::vector<TrashGroup> groups = co_await std::move(read);
  std::vector<std::string> roots;
  roots.reserve(groups.size());
  for (const TrashGroup& group : groups) roots.push_back(group.root.uid);
  auto task = purge->call(std::move(roots));
  co_await std::move(task);
}

}  // namespace

QCoro::Task<bool> TrashActions::confirmEmptyTrash(QPointer<QObject> view, std::vector<TrashGroup> listed) {
  std::int64_t pages = 0;
  // Adds up pages, not groups: groups of 3 pages and 1 page ask about 4.
  for (const TrashGroup& group : listed) pages += group.groupCount;
  auto asked = ask_({texts_.emptyQuestion, texts_.emptyMessage(static_cast<int>(pages)), texts_.emptyConfirm,
                     texts_.cancel});
  const bool confirmed = co_await asked;
  if (!confirmed || !view) co_return false;
  // The action captures pointers to the borrowed objects, so it does not refer to this one.
  PageReader* reader = &reader_;
  PurgeTrash* purge = &purge_;
  auto run = UiAction::runGuarded(host_, view, [reader, purge] { return emptyTrash(reader, purge); });
  const bool done = co_await run;
  if (done && view) notices_.show(view.data(), {.text = texts_.emptied});
  co_return done;
}

QCoro::Task<bool> TrashActions::confirmDeleteGroup(QPointer<QObject> view, TrashGroup group) {
  auto asked = ask_({texts_.deleteQuestion, texts_.deleteMessage(static_cast<int>(group.groupCount)),
                     texts_.deleteConfirm, texts_.cancel});
  const bool confirmed = co_await asked;
  if (!confirmed || !view) co_return false;
  PurgeTrash* purge = &purge_;
  const std::string root = group.root.uid;
  auto run = UiAction::runGuarded(host_, view, [purge, root] { return purge->call({root}); });
  const bool done = co_await run;
  // The view is checked again because it may have been destroyed while the purge was awaited.
  if (done && view) notices_.show(view.data(), {.text = texts_.deleted});
  co_return done;
}

}  // namespace vellumo
