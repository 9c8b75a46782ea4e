/*
 * Carries out a restore or an emptying of the trash and publishes the outcome as a new state. The
 * restore runs guarded and then looks up the parent to word its notice; the emptying reads the
 * groups, purges their roots and records how many there were.
 */
#include "pages/trash_flows.h"

#include "store/pages/page_reader.h"
#include "store/pages/page_trash.h"
#include "store/pages/purge_trash.h"
#include "ui_services/ui_action.h"

namespace vellumo {
namespace {

QCoro::Task<void> restoreInto(PageTrash* trash, std::string rootUid, RestoredPage* out) {
  auto task = trash->call(std::move(rootUid));
  *out = co_await std::move(task);
}

}  // namespace

QCoro::Task<void> TrashFlows::send(TrashRestoreRequested event) {
  const QPointer<QObject> view = event.view;
  const std::string rootUid = event.page.trashRootUid.value_or(event.page.uid);
  // The action holds a share too, so the raw pointer given to restoreInto does not depend on this
  // frame alone.
  auto restored = std::make_shared<RestoredPage>();
  PageTrash* trash = &trash_;
  const bool done = co_await scope().await([&] {
    return UiAction::runGuarded(host_, view, [trash, rootUid, restored] {
      return restoreInto(trash, rootUid, restored.get());
    });
  });
  TrashFlowsState next = state();
  next.restoredNotice.reset();
  if (done) {
    std::optional<Page> parent;
    if (*restored && (*restored)->parentUid) {
      const std::string parentUid = *(*restored)->parentUid;
      parent = co_await scope().await([&] { return reader_.page(parentUid); });
      // Other events may have changed the state during the await, so the copy is taken afresh
      // before it is edited.
      next = state();
    }
    if (view) {
      next.restoredNotice =
          event.texts.restored + ". " + event.texts.backIn + PageTitle::display(parent, event.texts.titles) + ".";
    }
  }
  setState(std::move(next));
}

QCoro::Task<void> TrashFlows::send(TrashEmptyRequested) {
  const std::vector<TrashGroup> groups = co_await scope().await([&] { return reader_.trashGroups(); });
  std::vector<std::string> roots;
  for (const TrashGroup& group : groups) roots.push_back(group.root.uid);
  // Counted here because roots is moved into the purge next.
  const int count = static_cast<int>(roots.size());
  co_await scope().await([&] { return purge_.call(std::move(roots)); });
  TrashFlowsState next = state();
  next.emptiedRoots = count;
  setState(std::move(next));
}

}  // namespace vellumo
