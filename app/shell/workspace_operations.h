// The workspace operations that the inspector and the Help menu reach:
// showing the folder of the technical log, copying a page's link, and
// turning the mentions of a page in one block back into plain text.
//
// UI thread only. Each takes what it touches as plain functions, so the
// composition wires them to the clipboard, the file manager, the store and
// the open editors, and the tests to what they observe.
#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoroTask>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/blocks/block.h"
#include "l10n/app_localizations.h"
#include "l10n/vellumo_core_localizations.h"
#include "store/pages/page.h"

namespace vellumo {

class OpenEditorCache;

namespace WorkspaceOperations {

// "vellumo://page/" + uid.
QString pageLink(const std::string& pageUid);

// Opens the folder with the file manager; false when it could not. A path
// becomes a file address, so no part of it is read as a query or fragment.
bool openFolder(const std::filesystem::path& folder, const std::function<bool(const QUrl&)>& openExternal);

// The logs folder (made when missing) in the file manager. A false answer
// is ignored; a failure is logged under "workspace"; nothing is shown.
void openLogsFolder(const std::function<std::filesystem::path()>& logsFolder,
                    const std::function<bool(const QUrl&)>& openExternal);

// "Link copied. Paste it on a page to create the mention."
QString linkCopiedNotice(const AppLocalizations& texts);

// Puts only the page's link on the clipboard, then tells the user (when the
// workspace is still shown: `notice` empty means it is gone).
void copyPageLink(const std::string& pageUid, const std::function<void(const QString&)>& setClipboardText,
                  const std::function<void(const QString& text)>& notice, const QString& copiedText);

}  // namespace WorkspaceOperations

// Replaces every mention of one page in one block with that page's title as
// plain text.
class MentionUnlink {
 public:
  struct Services {
    // The blocks of those uids that still exist.
    std::function<QCoro::Task<std::vector<Block>>(std::vector<std::string> uids)> blocksByUids;
    // A page among the records the workspace already watches, if there.
    std::function<std::optional<Page>(const std::string& uid)> watchedPage;
    std::function<QCoro::Task<std::optional<Page>>(std::string uid)> pageByUid;
    // Stores one changed block of a page directly.
    std::function<QCoro::Task<void>(std::string pageUid, Block block)> saveBlock;
    // The open editors, whose loaded editor of the source page takes the
    // change instead of the store; their revision tells backlink lists to
    // reload.
    OpenEditorCache* editors = nullptr;
    // Shows the error notice; empty once the workspace is gone.
    std::function<void(const QString& text)> showError;
  };
  struct Texts {
    QString untitled, deletedPage, failed;
    // "Untitled" and "Deleted page" of the core catalogue, and the error
    // notice "That didn't work. Please try again in a moment.".
    static Texts of(const AppLocalizations& app, const VellumoCoreLocalizations& core);
  };

  MentionUnlink(Services services, Texts texts) : services_(std::move(services)), texts_(std::move(texts)) {}

  // A block that is gone changes nothing. A store failure, or an open
  // editor's save that failed, shows the error notice; any other failure
  // reaches the caller.
  QCoro::Task<void> call(std::string sourcePageUid, std::string blockUid, std::string mentionedUid);

  // The block's runs with every mention of `mentionedUid` replaced by a plain
  // text run holding `title`, normalised.
  static BlockText unlinked(const BlockText& text, const std::string& mentionedUid, const std::string& title);

 private:
  QCoro::Task<std::string> titleOf(std::string uid);

  Services services_;
  Texts texts_;
};

}  // namespace vellumo
