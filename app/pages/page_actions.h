// PageActions: the one service through which screens change a page as a
// whole: trash and restore, archive, pin, full width, reorder, duplicate,
// save as template, copy link and the new page, subpage and collection.
//
// Each action runs one store use case in its labelled unit of work. A typed
// failure (AppFailure) becomes the generic error notice and the action
// answers false or none; any other error propagates. Notices, most with an
// undo, are shown only while the calling view still exists; the write does
// not depend on it. Actions never ask for confirmation.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pages/move_result.h"
#include "pages/open_beside_action.h"
#include "pages/page_notice.h"
#include "store/pages/page.h"
#include "store/pages/page_duplicator.h"
#include "store/pages/page_title.h"

namespace vellumo {

class ActionHost;
class ArchivePages;
class CreateCollectionPage;
class CreatePage;
class DuplicatePage;
class EntryFromTemplate;
class MovePage;
class PageReader;
class PageTrash;
class PlacePages;
class ReorderPinnedPages;
class SetFullWidth;
class SetPinned;

// The texts of the notices, from the app catalogue of the current language.
struct PageActionTexts {
  PageTitleTexts titles;             // "Pages", "Untitled"
  std::string inTrash;               // "In the Trash"
  std::string staysInTrash;          // "The page stays there for 30 days."
  std::string restored;              // "Page restored"
  std::string backIn;                // "It's back in {place}."
  std::string archived;              // "Page archived"
  std::string unarchived;            // "Page unarchived"
  std::string pinned;                // "Pinned"
  std::string unpinned;              // "Unpinned"
  std::string copyCreated;           // "Copy created"
  std::string copyTitle;             // "{title} (copy)"
  std::string templateSaved;         // "Template saved"
  std::string templateSavedHint;     // "Use it from New entry."
  std::string linkCopied;            // "Link copied"
  std::string linkCopiedHint;        // "Paste it on a page to create the mention."
  std::string moved;                 // "Page moved"
  std::string nowIn;                 // "Now in {place}."
  std::string moveIntoItself;        // "A page can't be moved inside itself."
  std::string moveIntoCollection;    // "Pages can't go inside collections: create an entry."
  OpenBesideTexts beside;            // "There's no room for another page", "Only beside a page or collection"
};

// The collaborators, borrowed; all must outlive the actions and every undo
// they hand out.
struct PageActionServices {
  CreatePage& createPage;
  CreateCollectionPage& createCollection;
  ArchivePages& archive;
  PageTrash& trash;
  SetPinned& pin;
  SetFullWidth& fullWidth;
  DuplicatePage& duplicator;
  PlacePages& place;
  ReorderPinnedPages& reorderPinned;
  PageReader& reader;
  EntryFromTemplate& templates;
  ActionHost& host;
  PageNoticeSink& notices;
  TextClipboard& clipboard;
  MovePage* move = nullptr;  // none: moveTo does nothing
};

// Set by the app root of the window; each may stay empty, and then the part
// that needs it does nothing.
struct PageActionHooks {
  // Opens `page` in a new tab; `justCreated` for a page made a moment ago.
  std::function<void(const Page& page, bool justCreated)> openPage;
  // Called with the parent's uid after a subpage was created.
  std::function<void(const std::string& parentUid)> subpageCreated;
  // Asks where to create a collection (the proposed parent's uid and name,
  // none for no proposal); answers the created collection or none.
  std::function<QCoro::Task<std::optional<Page>>(std::optional<std::string> parentUid,
                                                 std::optional<std::string> parentName)>
      createCollectionDialog;
  // The page the screen shows, or none.
  std::function<std::optional<Page>()> currentPage;
  // Asks where to move `page` (the move dialog); none when dismissed.
  std::function<QCoro::Task<std::optional<MoveResult>>(QPointer<QObject> view, Page page)> chooseMoveDestination;
  // What the rule for a page beside the current one reads of the workspace
  // now, and the opening beside the active pane (unless a pane shows the
  // page already); without both, openBeside does nothing.
  std::function<BesideWorkspace(const Page& page)> besideWorkspace;
  std::function<void(const Page& page)> openBeside;
};

class PageActions {
 public:
  static constexpr const char* kLinkPrefix = "vellumo://page/";

  PageActions(PageActionServices services, PageActionTexts texts)
      : s_(services), texts_(std::move(texts)) {}

  void setHooks(PageActionHooks hooks) { hooks_ = std::move(hooks); }
  const PageActionHooks& hooks() const { return hooks_; }
  // The notices' texts in the language of the window the actions serve.
  void setTexts(PageActionTexts texts) { texts_ = std::move(texts); }

  QCoro::Task<bool> moveToTrash(QPointer<QObject> view, Page page);
  QCoro::Task<void> restoreFromTrash(QPointer<QObject> view, Page page);
  QCoro::Task<bool> archive(QPointer<QObject> view, Page page);
  QCoro::Task<bool> unarchive(QPointer<QObject> view, Page page);
  QCoro::Task<void> togglePin(QPointer<QObject> view, Page page);
  QCoro::Task<void> toggleFullWidth(QPointer<QObject> view, Page page);
  // Moves `page` by `offset` places within `visibleSiblings` (uids, in the
  // order shown); outside the list nothing is written.
  QCoro::Task<void> moveAmongSiblings(QPointer<QObject> view, Page page, std::vector<std::string> visibleSiblings,
                                      int offset);
  QCoro::Task<void> movePinned(QPointer<QObject> view, Page page, std::vector<std::string> visiblePinned,
                               int offset);
  // Asks for a destination, then moves `page` after its last child; the
  // notice's undo puts the page back under its old parent with its old
  // sort key. False when dismissed, refused or failed.
  QCoro::Task<bool> moveTo(QPointer<QObject> view, Page page);
  // The move itself, once the destination is known.
  QCoro::Task<bool> moveToDestination(QPointer<QObject> view, Page page, MoveResult destination);

  // The copy of `page` with its subtree right after it, titled "{title}
  // (copy)", opened when a navigator is set.
  QCoro::Task<std::optional<Page>> duplicate(QPointer<QObject> view, Page page);
  // The copy in one "duplicate" unit; PageOpException "missing" for a page
  // that is gone or trashed.
  QCoro::Task<Page> duplicateTransaction(DuplicateRequest request);
  QCoro::Task<std::optional<Page>> saveAsTemplate(QPointer<QObject> view, Page entry);
  void copyLink(QPointer<QObject> view, const Page& page);
  // Opens `page` beside the current one, or says in an info notice why
  // there is no place for it. True when it was opened.
  bool openBeside(QPointer<QObject> view, const Page& page);
  // Why `page` cannot open beside the current one now, or none (also
  // without the hooks).
  std::optional<OpenBesideBlock> besideBlock(const Page& page) const;

  // Awaits `action` and opens its page, as just created.
  QCoro::Task<std::optional<Page>> runAndOpen(QPointer<QObject> view, std::function<QCoro::Task<Page>()> action);
  QCoro::Task<std::optional<Page>> newPage(QPointer<QObject> view);
  QCoro::Task<std::optional<Page>> newSubpage(QPointer<QObject> view, Page parent);
  QCoro::Task<std::optional<Page>> newCollection(QPointer<QObject> view, std::string viewName);

  // "{title} (copy)" of `title`; a blank title counts as "Untitled".
  std::string copyTitleOf(const std::string& title) const;

 private:
  void notify(const QPointer<QObject>& view, PageNotice notice);
  QCoro::Task<bool> guarded(const QPointer<QObject>& view, std::function<QCoro::Task<void>()> body);
  std::function<QCoro::Task<bool>()> guardedUndo(QPointer<QObject> view, std::function<QCoro::Task<void>()> body);

  PageActionServices s_;
  PageActionTexts texts_;
  PageActionHooks hooks_;
};

}  // namespace vellumo
