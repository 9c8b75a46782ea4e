/*
 * Holds the state of a collection screen, loads it and carries out its events. Most write events
 * call a service and leave the state alone; the watch set up by LoadCollection reports changes and
 * starts a reload. Loads run one at a time: reload() turns requests made meanwhile into one
 * further pass of load(). State goes out through publish(), which does nothing once close() has
 * run. The state may change during a co_await, so it is read again before it is edited.
 */
#include "collections/screen/collection_view_controller.h"

#include <algorithm>
#include <cctype>

#include "store/collection_screen/collection_view_reads.h"
#include "collections/screen/collection_failures.h"
#include "collections/screen/number_input.h"
#include "platform/timer_source.h"
#include "store/collection_screen/collection_default_template.h"
#include "store/collections/update_cell_value.h"
#include "store/collections/view_service.h"
#include "store/pages/collection_entries.h"
#include "store/pages/move_page.h"
#include "store/pages/rename_page.h"

namespace vellumo {

CollectionViewController::CollectionViewController(std::string collectionUid, CollectionViewReads& reads,
                                                   CollectionViewWrites writes, TimerSource& timers)
    : collectionUid_(std::move(collectionUid)), reads_(reads), writes_(writes), timers_(timers) {}

CollectionViewController::~CollectionViewController() { close(); }

void CollectionViewController::close() {
  // Set first, so that nothing the steps below set off can still publish.
  closed_ = true;
  dropRest();
  cancelSlowTimer();
  watch_.cancel();
}

void CollectionViewController::publish(CollectionViewState next) {
  // The one place that calls setState(), so a read or write that ends after close() cannot change
  // the state.
  if (!closed_) setState(std::move(next));
}

void CollectionViewController::cancelSlowTimer() { slowTimer_.reset(); }

void CollectionViewController::dropRest() {
  // The flag is shared with the callback given to restOfEntries(), which sees the change through
  // its own pointer. The pointer is null until a first partial result.
  if (restWanted_) *restWanted_ = false;
}

void CollectionViewController::notify(CollectionNoticeKind kind, std::optional<std::string> viewUid) {
  if (closed_) return;
  CollectionViewState next = state();
  // The counter sets equal notices apart: two failures in a row get different numbers, so the
  // second is still a new notice.
  next.notice = CollectionNotice{++noticeCounter_, kind, std::move(viewUid)};
  publish(std::move(next));
}

void CollectionViewController::failed(const std::exception& error) {
  logUnexpectedFailure(error);
  notify(CollectionNoticeKind::failed);
}

QCoro::Task<void> CollectionViewController::send(LoadCollection event) {
  if (closed_) co_return;
  CollectionViewState next = state();
  // Published before reload(), since load() takes the view to show from the state.
  next.requestedViewUid = std::move(event.viewUid);
  publish(std::move(next));
  cancelSlowTimer();
  slowTimer_ = timers_.start(kSlowLoading, scope().bind([this] {
    if (!closed_) send(ShowSkeleton{});
  }));
  // A repeated LoadCollection replaces the old watch, so one change does not start two reloads.
  watch_.cancel();
  // The watch answers once at once with the present state: that answer is
  // this load, not a change.
  auto first = std::make_shared<bool>(true);
  watch_ = reads_.watch(scope().bind([this, first] {
    // The first call finds true, leaves false behind and returns; later calls go on to
    // ReloadEntries. The flag is shared, so copies of the callback agree on it.
    if (std::exchange(*first, false)) return;
    if (!closed_) add(ReloadEntries{});
  }));
  auto task = reload();
  co_await std::move(task);
}

QCoro::Task<void> CollectionViewController::send(ReloadEntries) {
  auto task = reload();
  co_await std::move(task);
}

void CollectionViewController::send(ShowSkeleton) {
  // The skeleton is only for a first load still under way: rows on show stay, and a late timer
  // does not alter a notFound or error state.
  if (state().result || state().status != CollectionStatus::loading) return;
  CollectionViewState next = state();
  next.slowLoading = true;
  publish(std::move(next));
}

// Runs load() until no request is left over. A call during a running load only sets again_ and
// returns without waiting, so three changes during one load cause one more pass, not three.
QCoro::Task<void> CollectionViewController::reload() {
  if (running_) {
    again_ = true;
    // The rows still being read are stale now, so the running read is told they are no longer
    // wanted.
    dropRest();
    co_return;
  }
  running_ = true;
  try {
    do {
      // Cleared before the load, so that a request arriving during it is kept.
      again_ = false;
      auto task = load();
      co_await std::move(task);
    } while (again_ && !closed_);
  } catch (const ScopeEnded&) {
    throw;  // the holder is gone: touch nothing
  } catch (...) {
    // Left set, it would make later calls of reload() return at once without loading.
    running_ = false;
    throw;
  }
  running_ = false;
}

// Reads the page, schema, templates and ancestors, picks the view from them, then reads the
// entries with that view's configuration. On success all parts go out in one state, so a new
// schema is not shown with old rows.
QCoro::Task<void> CollectionViewController::load() {
  ++loads_;
  // What the load was asked for; a selection or search made while it runs
  // wins over what this load read, and has asked for a further load.
  const std::optional<std::string> askedView = state().requestedViewUid;
  const std::optional<std::string> askedSearch = state().searchText;
  try {
    const std::string uid = collectionUid_;
    std::optional<Page> page = co_await scope().await([&] { return reads_.page(uid); });
    if (!page || !page->isCollection()) {
      cancelSlowTimer();
      CollectionViewState next = state();
      next.status = CollectionStatus::notFound;
      next.slowLoading = false;
      publish(std::move(next));
      co_return;
    }
    CollectionSchema schema = co_await scope().await([&] { return reads_.schema(uid); });
    std::vector<Page> templates = co_await scope().await([&] { return reads_.templates(uid); });
    std::vector<Page> ancestors = co_await scope().await([&] { return reads_.ancestors(*page); });

    // A working copy, not published: activeView() must choose from the schema just read and the
    // view this load was asked for.
    CollectionViewState loaded = state();
    loaded.collection = std::move(*page);
    loaded.schema = std::move(schema);
    loaded.templates = std::move(templates);
    loaded.ancestors = std::move(ancestors);
    loaded.requestedViewUid = askedView;
    const CollectionView* view = loaded.activeView();
    // Copied, because view points into loaded, whose parts are moved out below.
    const CollectionViewConfig config = view ? view->config : CollectionViewConfig::empty();
    const std::optional<std::string> shownView = view ? std::optional<std::string>(view->uid) : std::nullopt;
    std::optional<std::string> search;
    // A blank search text counts as no search.
    if (askedSearch && !isBlankText(*askedSearch)) search = askedSearch;

    EntryQueryResult result =
        co_await scope().await([&] { return reads_.entries(uid, config, search); });
    cancelSlowTimer();
    if (closed_) co_return;
    // A large view comes with its first rows in full: they are shown at
    // once, and the rest follows below unless a further load is due.
    auto shown = std::make_shared<const EntryQueryResult>(std::move(result));

    // Taken anew, since groups may have been folded or a search typed while the entries were read;
    // the older copy would undo that.
    CollectionViewState next = state();
    next.collection = std::move(loaded.collection);
    next.schema = std::move(loaded.schema);
    next.templates = std::move(loaded.templates);
    next.ancestors = std::move(loaded.ancestors);
    next.status = CollectionStatus::ready;
    next.result = shown;
    // Records the view in fact shown, unless another was asked for meanwhile. Asked for none and
    // showing a, it becomes a; if b was selected during the load, b stays for the next pass.
    if (next.requestedViewUid == askedView) next.requestedViewUid = shownView;
    next.slowLoading = false;
    publish(std::move(next));
    // Still part of this load, so running_ stays true and a reload() asked for now can drop the
    // rest.
    if (!shown->complete) {
      auto rest = completeEntries(uid, std::move(shown));
      co_await std::move(rest);
    }
  } catch (const ScopeEnded&) {
    throw;
  } catch (const std::exception& error) {
    logUnexpectedFailure(error);
    cancelSlowTimer();
    // Only a status still at loading turns to error; a failed refresh keeps the rows and status as
    // they are.
    if (!closed_ && state().status == CollectionStatus::loading) {
      CollectionViewState next = state();
      next.status = CollectionStatus::error;
      next.slowLoading = false;
      publish(std::move(next));
    }
  }
}

QCoro::Task<void> CollectionViewController::completeEntries(std::string uid,
                                                          std::shared_ptr<const EntryQueryResult> partial) {
  // A change or a new view or search asked for meanwhile makes this load's
  // rows stale: the next load is what counts. The reads may ask after this
  // holder is gone, so they hold the flag, not the holder.
  if (again_ || closed_) co_return;
  restWanted_ = std::make_shared<bool>(true);
  const auto wanted = [flag = restWanted_] { return *flag; };
  EntryQueryResult full = co_await scope().await(
      [&] { return reads_.restOfEntries(uid, std::move(partial), wanted); });
  // A read that was cut short or overtaken is discarded, and the first rows stay until the next
  // load.
  if (!full.complete || again_ || closed_) co_return;
  CollectionViewState next = state();
  next.result = std::make_shared<const EntryQueryResult>(std::move(full));
  publish(std::move(next));
}

// Runs a write and turns its failure into a notice. The caller goes on afterwards as after a
// success, so an event that needs the result has its own try block, as AddView does.
QCoro::Task<void> CollectionViewController::guarded(std::function<QCoro::Task<void>()> action) {
  try {
    co_await scope().await([&] { return action(); });
  } catch (const ScopeEnded&) {
    throw;
  } catch (const std::exception& error) {
    failed(error);
  }
}

QCoro::Task<void> CollectionViewController::showView(std::optional<std::string> viewUid) {
  CollectionViewState next = state();
  next.requestedViewUid = std::move(viewUid);
  // The folded keys belong to the groups of the view being left.
  next.collapsedGroups.clear();
  publish(std::move(next));
  auto task = reload();
  co_await std::move(task);
}

QCoro::Task<void> CollectionViewController::send(SelectView event) {
  const CollectionView* active = state().activeView();
  // Selecting the shown view again would clear its folded groups and load it once more.
  if (active && active->uid == event.viewUid) co_return;
  auto task = showView(std::move(event.viewUid));
  co_await std::move(task);
}

QCoro::Task<void> CollectionViewController::saveView(CollectionView view) {
  ViewService& views = writes_.views;
  auto task = guarded([&views, view]() -> QCoro::Task<void> {
    auto saved = views.saveView(view);
    co_await std::move(saved);
  });
  co_await std::move(task);
}

QCoro::Task<void> CollectionViewController::send(UpdateViewConfig event) {
  const CollectionView* active = state().activeView();
  if (!active) co_return;
  // A copy, as active points into the state, which is not edited here.
  CollectionView view = *active;
  view.config = std::move(event.config);
  auto task = saveView(std::move(view));
  co_await std::move(task);
}

QCoro::Task<void> CollectionViewController::send(SetSearchText event) {
  CollectionViewState next = state();
  next.searchText = std::move(event.text);
  // load() reads the text from the state, so it must be there first.
  publish(std::move(next));
  auto task = reload();
  co_await std::move(task);
}

void CollectionViewController::send(ToggleGroup event) {
  CollectionViewState next = state();
  // erase() returns 0 for a key that was not folded, which is then added. The rows stay the same,
  // so there is no reload.
  if (!next.collapsedGroups.erase(event.groupKey)) next.collapsedGroups.insert(event.groupKey);
  publish(std::move(next));
}

QCoro::Task<void> CollectionViewController::send(AddEntry event) {
  try {
    const std::string uid = collectionUid_;
    Page page = co_await scope().await([&] { return writes_.addEntry.call(uid, event.templateUid); });
    // Called only after a successful write and while the holder is open.
    if (event.done && !closed_) event.done(page);
  } catch (const ScopeEnded&) {
    throw;
  } catch (const std::exception& error) {
    failed(error);
  }
}

QCoro::Task<void> CollectionViewController::send(SetEntryValue event) {
  UpdateCellValue& update = writes_.updateCell;
  auto task = guarded([&update, event = std::move(event)]() -> QCoro::Task<void> {
    auto written = update.call(event.pageUid, event.propertyUid, event.value);
    co_await std::move(written);
  });
  co_await std::move(task);
}

QCoro::Task<void> CollectionViewController::send(MoveEntry event) {
  MovePage& move = writes_.movePage;
  // The new parent is this collection, so the event names only the entry and the one it follows.
  MoveTarget target{.newParentUid = collectionUid_, .pageUid = std::move(event.pageUid),
                    .afterUid = std::move(event.afterUid)};
  auto task = guarded([&move, target = std::move(target)]() -> QCoro::Task<void> {
    auto moved = move.call(target);
    co_await std::move(moved);
  });
  co_await std::move(task);
}

QCoro::Task<void> CollectionViewController::send(AddView event) {
  try {
    const std::string uid = collectionUid_;
    CollectionView view =
        co_await scope().await([&] { return writes_.views.createView(uid, event.name, event.type); });
    // load() reads the schema again, so the new view can be found even if the present state does
    // not list it yet.
    auto task = showView(view.uid);
    co_await std::move(task);
  } catch (const ScopeEnded&) {
    throw;
  } catch (const std::exception& error) {
    failed(error);
  }
}

QCoro::Task<void> CollectionViewController::send(RenameView event) {
  for (const auto& view : state().schema.views()) {
    if (view.uid != event.viewUid) continue;
    CollectionView renamed = view;
    renamed.name = std::move(event.name);
    auto task = saveView(std::move(renamed));
    co_await std::move(task);
    // The loop must end here: the views it runs over may have been replaced during the wait.
    co_return;
  }
}

QCoro::Task<void> CollectionViewController::send(ChangeViewType event) {
  for (const auto& view : state().schema.views()) {
    if (view.uid != event.viewUid) continue;
    CollectionView changed = view;
    // Only the type changes; the copy keeps the name and configuration of the view.
    changed.type = event.type;
    auto task = saveView(std::move(changed));
    co_await std::move(task);
    co_return;
  }
}

QCoro::Task<void> CollectionViewController::send(DuplicateView event) {
  try {
    CollectionView copy = co_await scope().await(
        [&] { return writes_.views.duplicateView(event.name, event.sourceViewUid); });
    auto task = showView(copy.uid);
    co_await std::move(task);
  } catch (const ScopeEnded&) {
    throw;
  } catch (const std::exception& error) {
    failed(error);
  }
}

QCoro::Task<void> CollectionViewController::send(DeleteView event) {
  // The last view is refused with a notice before anything is written.
  if (state().schema.views().size() <= 1) {
    notify(CollectionNoticeKind::lastView);
    co_return;
  }
  try {
    co_await scope().await([&] { return writes_.views.deleteView(event.viewUid); });
    std::optional<std::string> nextUid;
    for (const auto& view : state().schema.views()) {
      // The state may still list the deleted view, so it is skipped. Of a, b, c, deleting a shows
      // b and deleting c shows a.
      if (view.uid != event.viewUid) {
        nextUid = view.uid;
        break;
      }
    }
    CollectionViewState next = state();
    // Carries the uid of the deleted view, which a RestoreView event needs.
    next.notice = CollectionNotice{++noticeCounter_, CollectionNoticeKind::viewDeleted, event.viewUid};
    publish(std::move(next));
    auto task = showView(std::move(nextUid));
    co_await std::move(task);
  } catch (const ScopeEnded&) {
    throw;
  } catch (const std::exception& error) {
    failed(error);
  }
}

QCoro::Task<void> CollectionViewController::send(RestoreView event) {
  ViewService& views = writes_.views;
  const std::string uid = event.viewUid;
  auto restore = guarded([&views, uid]() -> QCoro::Task<void> {
    auto restored = views.restoreView(uid);
    co_await std::move(restored);
  });
  // Awaited first, so that the load started by showView() reads the schema after the restore.
  co_await std::move(restore);
  auto task = showView(uid);
  co_await std::move(task);
}

QCoro::Task<void> CollectionViewController::send(RenameCollection event) {
  RenamePage& rename = writes_.renamePage;
  auto task = guarded([&rename, title = std::move(event.title), uid = collectionUid_]() -> QCoro::Task<void> {
    // A collection is itself a page, so the service that renames entries serves here too.
    auto renamed = rename.call(title, uid);
    co_await std::move(renamed);
  });
  co_await std::move(task);
}

QCoro::Task<void> CollectionViewController::send(RenameEntry event) {
  RenamePage& rename = writes_.renamePage;
  auto task = guarded([&rename, event = std::move(event)]() -> QCoro::Task<void> {
    auto renamed = rename.call(event.title, event.pageUid);
    co_await std::move(renamed);
  });
  co_await std::move(task);
}

QCoro::Task<void> CollectionViewController::send(SetDefaultTemplate event) {
  CollectionDefaultTemplate& defaults = writes_.defaultTemplate;
  auto task = guarded([&defaults, uid = collectionUid_, templateUid = std::move(event.templateUid)]() -> QCoro::Task<void> {
    auto written = defaults.set(uid, templateUid);
    co_await std::move(written);
  });
  co_await std::move(task);
}

QCoro::Task<void> CollectionViewController::send(CreateTemplate event) {
  try {
    const std::string uid = collectionUid_;
    Page page = co_await scope().await([&] { return writes_.createEntry.call(uid, true, std::string()); });
    // As for AddEntry, a failure is told by a notice and done is not called.
    if (event.done && !closed_) event.done(page);
  } catch (const ScopeEnded&) {
    throw;
  } catch (const std::exception& error) {
    failed(error);
  }
}

}  // namespace vellumo
