#include "pages/trash_flows.h"

#include "store/engine/app_database.h"
#include "store/pages/page_list_queries.h"
#include "store/pages/page_store.h"
#include "store/pages/page_trash.h"
#include "store/pages/purge_trash.h"
#include "store/write/ui_action.h"

namespace vellumo {
namespace {

QCoro::Task<void> restoreInto(PageTrash* trash, std::string rootUid, RestoredPage* out) {
  auto task = trash->call(std::move(rootUid));
  *out = co_await std::move(task);
}

}  // namespace

QCoro::Task<std::optional<std::string>> TrashFlows::restore(QPointer<QObject> view, Page page, RestoreTexts texts) {
  const std::string rootUid = page.trashRootUid.value_or(page.uid);
  auto restored = std::make_shared<RestoredPage>();
  PageTrash* trash = &trash_;
  auto guarded = UiAction::runGuarded(host_, view, [trash, rootUid, restored] {
    return restoreInto(trash, rootUid, restored.get());
  });
  const bool done = co_await std::move(guarded);
  if (!done) co_return std::nullopt;
  std::optional<Page> parent;
  if (*restored && (*restored)->parentUid) {
    const std::string parentUid = *(*restored)->parentUid;
    auto load = database_.run([parentUid](SqlSession& session) { return PageStore::pageByUid(session, parentUid); });
    parent = co_await std::move(load);
  }
  if (!view) co_return std::nullopt;
  co_return texts.restored + ". " + texts.backIn + PageTitle::display(parent, texts.titles) + ".";
}

QCoro::Task<int> TrashFlows::emptyTrash() {
  auto read = database_.run([](SqlSession& session) { return TrashQueries::groups(session); });
  const std::vector<TrashGroup> groups = co_await std::move(read);
  std::vector<std::string> roots;
  for (const TrashGroup& group : groups) roots.push_back(group.root.uid);
  const int count = static_cast<int>(roots.size());
  auto purge = purge_.call(std::move(roots));
  co_await std::move(purge);
  co_return count;
}

}  // namespace vellumo
