/*
 * Runs the actions on an existing page: trash, archive, pin, width, order and move. The usual path
 * copies the uid and a pointer to the store object, runs the store call through guarded, and after
 * a true answer shows a notice, often with an undo built by guardedUndo. Moving to a destination
 * catches its failures itself, because two of them have their own text. The reordering actions
 * first compute the new order and stop before the store when there is none.
 */
#include "pages/page_actions.h"

#include <algorithm>
#include <memory>

#include "pages/kept_result.h"
#include "store/pages/archive_pages.h"
#include "store/pages/move_page.h"
#include "store/pages/page_reader.h"
#include "store/pages/page_trash.h"
#include "store/pages/pinned_pages.h"
#include "store/pages/place_pages.h"
#include "store/pages/set_full_width.h"
#include "store/write/page_op_exception.h"
#include "ui_services/ui_action.h"

namespace vellumo {
namespace {

// The task is a by-value parameter, so it lives in this coroutine's frame until it has finished.
QCoro::Task<void> awaiting(QCoro::Task<void> task) { co_await std::move(task); }

// `text` with its "{place}" replaced by `place`.
std::string withPlace(std::string text, const std::string& place) {
  static const std::string kPlace = "{place}";
  // Replaces the first placeholder; a text without one comes back unchanged. "Now in {place}."
  // with "Notes" gives "Now in Notes."
  if (const auto at = text.find(kPlace); at != std::string::npos) text.replace(at, kPlace.size(), place);
  return text;
}

// `uids` with `uid` moved by `offset` places, or none when it is not there
// or would leave the list.
std::optional<std::vector<std::string>> shifted(std::vector<std::string> uids, const std::string& uid, int offset) {
  const auto at = std::find(uids.begin(), uids.end(), uid);
  if (at == uids.end()) return std::nullopt;
  const auto from = static_cast<long>(at - uids.begin());
  // `to` is the index in the finished list, so it is checked against the full size before the
  // erase. In [a, b, c], moving a by 2 gives to = 2; the erase leaves [b, c] and the insert at 2
  // gives [b, c, a]. The arithmetic is signed so that a step before the start shows as a negative
  // number. An offset of 0 returns the same order, not none.
  const long to = from + offset;
  if (to < 0 || to >= static_cast<long>(uids.size())) return std::nullopt;
  uids.erase(at);
  uids.insert(uids.begin() + to, uid);
  return uids;
}

}  // namespace

void PageActions::notify(const QPointer<QObject>& view, PageNotice notice) {
  // The QPointer is null once the view is destroyed, so an action that ends after its screen is
  // gone drops the notice and keeps its result.
  if (view) s_.notices.show(view.data(), std::move(notice));
}

QCoro::Task<bool> PageActions::guarded(const QPointer<QObject>& view, std::function<QCoro::Task<void>()> body) {
  return UiAction::runGuarded(s_.host, view, std::move(body));
}

std::function<QCoro::Task<bool>()> PageActions::guardedUndo(QPointer<QObject> view,
                                                           std::function<QCoro::Task<void>()> body) {
  // The undo runs after the action has returned, so it captures the host and not `this`. A body
  // passed in must likewise capture copies and store pointers, not locals of the action.
  ActionHost* host = &s_.host;
  return [host, view = std::move(view), body = std::move(body)] { return UiAction::runGuarded(*host, view, body); };
}

QCoro::Task<bool> PageActions::moveToTrash(QPointer<QObject> view, Page page) {
  PageTrash* trash = &s_.trash;
  const std::string uid = page.uid;
  auto run = guarded(view, [trash, uid] {
    return keepResult(trash->moveToTrash(uid));
  });
  const bool done = co_await run;
  if (!done) co_return false;
  // The undo restores by the page's own uid, the one just trashed, where restoreFromTrash goes by
  // trashRootUid first.
  notify(view, {.text = texts_.inTrash + ". " + texts_.staysInTrash,
                .undo = guardedUndo(view, [trash, uid] {
                  return keepResult(trash->call(uid));
                })});
  co_return true;
}

QCoro::Task<void> PageActions::restoreFromTrash(QPointer<QObject> view, Page page) {
  PageTrash* trash = &s_.trash;
  // A page with a trashRootUid is restored through that root, so the call can concern more than
  // the page it was asked for.
  const std::string group = page.trashRootUid.value_or(page.uid);
  // The guarded body returns nothing, so keepResult leaves the restored record in this slot.
  // Sharing it keeps it alive for both the body and this coroutine.
  auto restored = std::make_shared<std::optional<RestoredPage>>();
  auto run = guarded(view, [trash, group, restored] { return keepResult(trash->call(group), restored); });
  const bool done = co_await run;
  if (!done) co_return;
  std::optional<Page> parent;
  // The parent comes from the record the restore returned, not from `page`, which was read
  // earlier. Without one, `parent` stays none and the display name is chosen from the titles
  // alone.
  if (*restored && **restored && (**restored)->parentUid) {
    const std::string parentUid = *(**restored)->parentUid;
    auto read = s_.reader.page(parentUid);
    parent = co_await read;
  }
  notify(view, {.text = texts_.restored + ". " + withPlace(texts_.backIn, PageTitle::display(parent, texts_.titles))});
}

QCoro::Task<bool> PageActions::archive(QPointer<QObject> view, Page page) {
  ArchivePages* archive = &s_.archive;
  const std::string uid = page.uid;
  auto run = guarded(view, [archive, uid] { return awaiting(archive->archive(uid)); });
  const bool done = co_await run;
  if (!done) co_return false;
  notify(view, {.text = texts_.archived,
                .undo = guardedUndo(view, [archive, uid] { return awaiting(archive->unarchive(uid)); })});
  co_return true;
}

QCoro::Task<bool> PageActions::unarchive(QPointer<QObject> view, Page page) {
  ArchivePages* archive = &s_.archive;
  // The action and its undo share this target, so the undo archives the same root that was
  // unarchived, even when `page` is not that root.
  const std::string target = page.archiveRootUid.value_or(page.uid);
  auto run = guarded(view, [archive, target] { return awaiting(archive->unarchive(target)); });
  const bool done = co_await run;
  if (!done) co_return false;
  notify(view, {.text = texts_.unarchived,
                .undo = guardedUndo(view, [archive, target] { return awaiting(archive->archive(target)); })});
  co_return true;
}

QCoro::Task<void> PageActions::togglePin(QPointer<QObject> view, Page page) {
  // The wanted state follows the record the caller shows, not the stored
  // one: the user acts on what they see.
  const bool pin = !page.favoriteKey.has_value();
  SetPinned* pinned = &s_.pin;
  const std::string uid = page.uid;
  auto run = guarded(
      view, [pinned, pin, uid] { return keepResult(pinned->call(pin, uid)); });
  const bool done = co_await run;
  if (done) notify(view, {.text = pin ? texts_.pinned : texts_.unpinned});
}

QCoro::Task<void> PageActions::toggleFullWidth(QPointer<QObject> view, Page page) {
  SetFullWidth* width = &s_.fullWidth;
  const bool wanted = !page.fullWidth;
  const std::string uid = page.uid;
  auto run = guarded(view, [width, wanted, uid] {
    return keepResult(width->call(wanted, uid));
  });
  // The answer is dropped: success shows no notice, and a failure has been reported by the guard.
  co_await run;
}

QCoro::Task<void> PageActions::moveAmongSiblings(QPointer<QObject> view, Page page,
                                                 std::vector<std::string> visibleSiblings, int offset) {
  std::optional<std::vector<std::string>> order = shifted(std::move(visibleSiblings), page.uid, offset);
  if (!order) co_return;
  PlacePages* place = &s_.place;
  const std::optional<std::string> parent = page.parentUid;
  // The store gets the whole new order under the parent, not just the moved page and its offset.
  auto run = guarded(view, [place, parent, uids = std::move(*order)] { return awaiting(place->call(parent, uids)); });
  co_await run;
}

QCoro::Task<void> PageActions::movePinned(QPointer<QObject> view, Page page, std::vector<std::string> visiblePinned,
                                          int offset) {
  std::optional<std::vector<std::string>> order = shifted(std::move(visiblePinned), page.uid, offset);
  // None here means that the page is missing from the visible list or would leave it, such as the
  // first page moved by -1.
  if (!order) co_return;
  ReorderPinnedPages* reorder = &s_.reorderPinned;
  auto run = guarded(view, [reorder, uids = std::move(*order)] { return awaiting(reorder->call(uids)); });
  co_await run;
}

QCoro::Task<bool> PageActions::moveTo(QPointer<QObject> view, Page page) {
  if (!hooks_.chooseMoveDestination) co_return false;
  auto ask = hooks_.chooseMoveDestination(view, page);
  const std::optional<MoveResult> chosen = co_await std::move(ask);
  // The dialog may be open for long. If the view goes away meanwhile, the choice is dropped and
  // nothing is moved, while a write already begun does not depend on the view.
  if (!chosen || !view) co_return false;
  auto move = moveToDestination(view, std::move(page), *chosen);
  co_return co_await std::move(move);
}

QCoro::Task<bool> PageActions::moveToDestination(QPointer<QObject> view, Page page, MoveResult destination) {
  if (!s_.move) co_return false;
  MovePage* mover = s_.move;
  const MoveTarget target{.newParentUid = destination.destinationUid, .pageUid = page.uid, .atEnd = true};
  std::optional<std::string> errorText;
  bool failed = false;
  // Handled here instead of through guarded, so that the two refusals get their own text. For
  // other typed failures errorText stays none and the host is told of the error without a text.
  // Exceptions of other types pass through to the caller.
  try {
    auto run = mover->call(target);
    co_await std::move(run);
  } catch (const PageOpException& failure) {
    failed = true;
    if (failure.code() == PageOpException::kIntoItself) errorText = texts_.moveIntoItself;
    if (failure.code() == PageOpException::kIntoCollection) errorText = texts_.moveIntoCollection;
  } catch (const AppFailure&) {
    failed = true;
  }
  if (failed) {
    if (view) s_.host.notifyError(view.data(), errorText);
    co_return false;
  }
  // Stays none when the destination has no uid; the display name then comes from the titles.
  std::optional<Page> place;
  if (destination.destinationUid) {
    auto read = s_.reader.page(*destination.destinationUid);
    place = co_await std::move(read);
  }
  // The old key puts the page back exactly where it was, even when
  // siblings were added since.
  const MoveTarget back{.newParentUid = page.parentUid, .pageUid = page.uid, .sortKey = page.sortKey};
  notify(view, {.text = texts_.moved + ". " + withPlace(texts_.nowIn, PageTitle::display(place, texts_.titles)),
                .undo = guardedUndo(view, [mover, back] { return keepResult(mover->call(back)); })});
  co_return true;
}

}  // namespace vellumo
