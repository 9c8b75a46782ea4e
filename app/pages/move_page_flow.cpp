/*
 * Carries out a chosen move and publishes the outcome as state. send awaits the move within the
 * flow's scope; a failure becomes an error notice and an empty state, a success a notice whose
 * undo runs moveBack under UiAction::runGuarded.
 */
#include "pages/move_page_flow.h"

#include "store/pages/move_page.h"
#include "store/write/page_op_exception.h"
#include "ui_services/ui_action.h"

namespace vellumo {
namespace {

QCoro::Task<void> moveBack(MovePage* mover, MoveTarget back) {
  auto task = mover->call(std::move(back));
  co_await std::move(task);
}

}  // namespace

QCoro::Task<void> MovePageFlow::send(MovePageRequested event) {
  const QPointer<QObject> view = event.view;
  const Page& page = event.page;
  const std::optional<Page>& destination = event.destination;
  if (!view) co_return;
  const MoveTarget target{.newParentUid = destination ? std::optional<std::string>(destination->uid) : std::nullopt,
                          .pageUid = page.uid,
                          .atEnd = true};
  // Stays empty for an AppFailure or any other code, which leaves notifyError without a specific
  // text.
  std::optional<std::string> errorText;
  bool failed = false;
  try {
    co_await scope().await([&] { return move_.call(target); });
  } catch (const PageOpException& failure) {
    failed = true;
    if (failure.code() == PageOpException::kIntoItself) errorText = texts_.intoItself;
    if (failure.code() == PageOpException::kIntoCollection) errorText = texts_.intoCollection;
  } catch (const AppFailure&) {
    failed = true;
  }
  if (failed) {
    host_.notifyError(view.data(), errorText);
    // Also drops the notice of an earlier move, together with its undo.
    setState({});
    co_return;
  }
  // The undo restores the exact former key, so the page lands where it was
  // even when siblings were added since.
  const MoveTarget back{.newParentUid = page.parentUid, .pageUid = page.uid, .sortKey = page.sortKey};
  // The undo captures these pointers and a copy of the target, not this, so it does not need the
  // flow to be alive.
  MovePage* mover = &move_;
  ActionHost* host = &host_;
  MovedNotice notice{
      .text = texts_.moved + ". " + texts_.nowIn + PageTitle::display(destination, texts_.titles) + ".",
      .undo = [mover, host, view, back]() {
        return UiAction::runGuarded(*host, view, [mover, back] { return moveBack(mover, back); });
      }};
  setState({std::move(notice)});
}

}  // namespace vellumo
