/*
 * Carries out a chosen mention action through the caller's hooks, each of which may be unset, or
 * through the editor controller when the mention is to be unlinked.
 */
#include "pages/mention_actions.h"

#include "editor/engine/editor_controller.h"

namespace vellumo {

void MentionActions::run(MentionPreviewAction action, const MentionReference& mention) {
  switch (action) {
    case MentionPreviewAction::open:
      scope_.start(open(mention.pageUid), "mention");
      return;
    case MentionPreviewAction::copyLink:
      if (hooks_.copyLink) hooks_.copyLink(mention.pageUid);
      return;
    case MentionPreviewAction::removeLink:
      controller_.handleIntent(UnlinkMentionIntent{mention, unlinkedText(mention.pageUid)});
      return;
  }
}

// Only the blank test uses the trimmed text: a title of two spaces gives the untitled text, while
// " Plan " comes back with its spaces.
std::string MentionActions::unlinkedText(const std::string& pageUid) const {
  const std::optional<std::string> title = hooks_.titleOf ? hooks_.titleOf(pageUid) : std::nullopt;
  if (!title) return hooks_.deletedPage.toStdString();
  if (QString::fromStdString(*title).trimmed().isEmpty()) return hooks_.untitled.toStdString();
  return *title;
}

// Takes the uid by value because the mention it came from may be gone once the flush has been
// awaited.
QCoro::Task<void> MentionActions::open(std::string pageUid) {
  // A failed save keeps the changes in the editor; the page opens anyway.
  if (hooks_.flush) co_await scope_.await([&] { return hooks_.flush(); });
  if (hooks_.openPage) hooks_.openPage(pageUid);
}

}  // namespace vellumo
