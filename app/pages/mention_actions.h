// MentionActions: what the buttons of a mention's preview and the rows of
// its right-click menu do on the page being edited.
//
// Open stores the page's pending changes first (whatever that gives) and
// then opens the mentioned page; Copy link hands the page's link to the
// copy hook (which puts it on the clipboard and tells the user); Remove
// link replaces the mention by its title as plain text, one undoable step:
// "Deleted page" for a page that is missing or unknown, "Untitled" for a
// blank title.
#pragma once

#include <QCoroTask>

#include <functional>
#include <optional>
#include <string>

#include <QString>

#include "editor/engine/editor_intent.h"
#include "pages/mention_preview.h"
#include "platform/task_scope.h"

namespace vellumo {

class EditorController;

struct MentionActionHooks {
  // The title of a page the editor knows; none when missing or unknown.
  std::function<std::optional<std::string>(const std::string& pageUid)> titleOf;
  std::function<QCoro::Task<bool>()> flush;
  std::function<void(const std::string& pageUid)> openPage;
  std::function<void(const std::string& pageUid)> copyLink;
  QString deletedPage = QStringLiteral("Deleted page");
  QString untitled = QStringLiteral("Untitled");
};

class MentionActions {
 public:
  // Borrows `controller`, which must outlive this object.
  MentionActions(EditorController& controller, MentionActionHooks hooks)
      : controller_(controller), hooks_(std::move(hooks)) {}
  MentionActions(const MentionActions&) = delete;
  MentionActions& operator=(const MentionActions&) = delete;

  void run(MentionPreviewAction action, const MentionReference& mention);
  // The plain text a removed mention of `pageUid` leaves.
  std::string unlinkedText(const std::string& pageUid) const;

 private:
  QCoro::Task<void> open(std::string pageUid);

  EditorController& controller_;
  MentionActionHooks hooks_;
  TaskScope scope_;  // last: ends before the members above go
};

}  // namespace vellumo
