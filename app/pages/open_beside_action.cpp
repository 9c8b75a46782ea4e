/*
 * Acts on the answer of OpenBeside::blockReason: an unblocked page goes to the callback, a blocked
 * one leads to a notice.
 */
#include "pages/open_beside_action.h"

#include "pages/page_notice.h"

namespace vellumo {

bool OpenBesideAction::run(const Page& page, const BesideWorkspace& workspace,
                           const std::function<void(const Page&)>& openUnlessShown, PageNoticeSink& notices,
                           QObject* view, const OpenBesideTexts& texts) {
  if (!openUnlessShown) return false;
  const std::optional<OpenBesideBlock> block = OpenBeside::blockReason(workspace);
  if (!block) {
    openUnlessShown(page);
    // The callback reports nothing back, so this is true even if it found the page already shown.
    return true;
  }
  notices.show(view, PageNotice{.text = *block == OpenBesideBlock::noRoom ? texts.noRoomBeside : texts.onlyBesidePage,
                                .kind = PageNoticeKind::info});
  return false;
}

}  // namespace vellumo
