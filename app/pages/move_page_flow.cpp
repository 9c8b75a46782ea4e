#include "pages/move_page_flow.h"

#include "store/pages/move_page.h"
#include "store/write/page_op_exception.h"
#include "store/write/ui_action.h"

namespace vellumo {
namespace {

QCoro::Task<void> moveBack(MovePage* mover, MoveTarget back) {
  auto task = mover->call(std::move(back));
  co_await std::move(task);
}

}  // namespace

QCoro::Task<std::optional<MovedNotice>> MovePageFlow::move(QPointer<QObject> view, Page page,
                                                           std::optional<Page> destination) {
  if (!view) co_return std::nullopt;
  const MoveTarget target{.newParentUid = destination ? std::optional<std::string>(destination->uid) : std::nullopt,
                          .pageUid = page.uid,
                          .atEnd = true};
  std::optional<std::string> errorText;
  bool failed = false;
  try {
    auto task = move_.call(target);
    co_await std::move(task);
  } catch (const PageOpException& failure) {
    failed = true;
    if (failure.code() == PageOpException::kIntoItself) errorText = texts_.intoItself;
    if (failure.code() == PageOpException::kIntoCollection) errorText = texts_.intoCollection;
  } catch (const AppFailure&) {
    failed = true;
  }
  if (failed) {
    host_.notifyError(view.data(), errorText);
    co_return std::nullopt;
  }
  // The undo restores the exact former key, so the page lands where it was
  // even when siblings were added since.
  const MoveTarget back{.newParentUid = page.parentUid, .pageUid = page.uid, .sortKey = page.sortKey};
  MovePage* mover = &move_;
  ActionHost* host = &host_;
  MovedNotice notice{
      .text = texts_.moved + ". " + texts_.nowIn + PageTitle::display(destination, texts_.titles) + ".",
      .undo = [mover, host, view, back]() {
        return UiAction::runGuarded(*host, view, [mover, back] { return moveBack(mover, back); });
      }};
  co_return notice;
}

}  // namespace vellumo
