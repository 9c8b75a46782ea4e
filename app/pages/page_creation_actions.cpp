// The page actions that make a page: duplicate, save as template, the new
// page, subpage and collection; and copy link.
#include <memory>

#include "pages/kept_result.h"
#include "pages/page_actions.h"
#include "store/duplicate/duplicate_page.h"
#include "store/pages/create_collection_page.h"
#include "store/pages/create_page.h"
#include "store/pages/entry_from_template.h"
#include "ui_services/ui_action.h"

namespace vellumo {
namespace {

// An empty text counts as blank, since the search finds nothing in it.
bool isBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

}  // namespace

std::string PageActions::copyTitleOf(const std::string& title) const {
  static const std::string kTitle = "{title}";
  // With "{title} (copy)", the title "Plan" gives "Plan (copy)" and a title of spaces gives
  // "Untitled (copy)". The search runs once on the catalogue text, so a page title that itself
  // contains "{title}" is inserted as it is.
  std::string text = texts_.copyTitle;
  if (const auto at = text.find(kTitle); at != std::string::npos) {
    text.replace(at, kTitle.size(), isBlank(title) ? texts_.titles.untitled : title);
  }
  return text;
}

// Runs without the guard, so a failure reaches the caller as an exception, where duplicate turns a
// typed one into a notice and none.
QCoro::Task<Page> PageActions::duplicateTransaction(DuplicateRequest request) { return s_.duplicator.call(std::move(request)); }

QCoro::Task<std::optional<Page>> PageActions::duplicate(QPointer<QObject> view, Page page) {
  DuplicateRequest request;
  request.pageUid = page.uid;
  // Only the root of the copy gets the new title; the pages below keep their own. The title is
  // computed now and captured by value, so a later setTexts does not change a running copy.
  request.title = [title = copyTitleOf(page.title)](const std::string& own, bool root) { return root ? title : own; };
  request.atEnd = false;
  DuplicatePage* duplicator = &s_.duplicator;
  auto copy = std::make_shared<std::optional<Page>>();
  auto run = UiAction::runGuarded(s_.host, view, [duplicator, request, copy] {
    return keepResult(duplicator->call(request), copy);
  });
  const bool done = co_await run;
  if (!done) co_return std::nullopt;
  // A true answer means that the body ran to its end and keepResult filled the slot, so it is read
  // without a check. The copy opens even when the view is gone, since only the notice needs the
  // view.
  if (hooks_.openPage) hooks_.openPage(**copy, false);
  notify(view, {.text = texts_.copyCreated});
  co_return *copy;
}

QCoro::Task<std::optional<Page>> PageActions::saveAsTemplate(QPointer<QObject> view, Page entry) {
  EntryFromTemplate* templates = &s_.templates;
  const std::string uid = entry.uid;
  auto made = std::make_shared<std::optional<Page>>();
  auto run = UiAction::runGuarded(s_.host, view, [templates, uid, made] {
    return keepResult(templates->saveAsTemplate(uid), made);
  });
  const bool done = co_await run;
  if (!done) co_return std::nullopt;
  // The template is not opened, unlike a duplicate; the notice says where it can be used.
  notify(view, {.text = texts_.templateSaved + ". " + texts_.templateSavedHint, .kind = PageNoticeKind::success});
  co_return *made;
}

void PageActions::copyLink(QPointer<QObject> view, const Page& page) {
  s_.clipboard.setText(kLinkPrefix + page.uid);
  notify(view, {.text = texts_.linkCopied + ". " + texts_.linkCopiedHint});
}

bool PageActions::openBeside(QPointer<QObject> view, const Page& page) {
  if (!hooks_.besideWorkspace || !hooks_.openBeside) return false;
  // The workspace is asked for at this moment, so the rule judges the panes as they are when the
  // user acts.
  return OpenBesideAction::run(page, hooks_.besideWorkspace(page), hooks_.openBeside, s_.notices, view.data(),
                               texts_.beside);
}

std::optional<OpenBesideBlock> PageActions::besideBlock(const Page& page) const {
  if (!hooks_.besideWorkspace) return std::nullopt;
  return OpenBeside::blockReason(hooks_.besideWorkspace(page));
}

QCoro::Task<std::optional<Page>> PageActions::runAndOpen(QPointer<QObject> view,
                                                         std::function<QCoro::Task<Page>()> action) {
  auto made = std::make_shared<std::optional<Page>>();
  // `action` moves into the body, so what it captured lives as long as the body does. Callers
  // therefore capture store pointers and copied uids.
  auto run = UiAction::runGuarded(s_.host, view, [action = std::move(action), made] {
    return keepResult(action(), made);
  });
  const bool done = co_await run;
  if (!done) co_return std::nullopt;
  if (hooks_.openPage) hooks_.openPage(**made, true);
  co_return *made;
}

QCoro::Task<std::optional<Page>> PageActions::newPage(QPointer<QObject> view) {
  CreatePage* create = &s_.createPage;
  // No parent is given, which sets this apart from newSubpage.
  auto run = runAndOpen(view, [create] { return create->call(std::nullopt); });
  co_return co_await run;
}

QCoro::Task<std::optional<Page>> PageActions::newSubpage(QPointer<QObject> view, Page parent) {
  CreatePage* create = &s_.createPage;
  const std::string parentUid = parent.uid;
  auto run = runAndOpen(view, [create, parentUid] { return create->call(parentUid); });
  std::optional<Page> made = co_await run;
  // Runs after runAndOpen has opened the subpage, and not at all when the creation failed.
  if (made && hooks_.subpageCreated) hooks_.subpageCreated(parentUid);
  co_return made;
}

QCoro::Task<std::optional<Page>> PageActions::newCollection(QPointer<QObject> view, std::string viewName) {
  // Without a dialog the collection is created at once from `viewName`, with no proposed parent,
  // and opened as just created.
  if (!hooks_.createCollectionDialog) {
    CreateCollectionPage* create = &s_.createCollection;
    auto run = runAndOpen(view, [create, viewName] { return create->create(viewName); });
    co_return co_await run;
  }
  // The proposal: the page on screen, unless it is trashed or a collection.
  std::optional<Page> proposal = hooks_.currentPage ? hooks_.currentPage() : std::nullopt;
  if (proposal && (proposal->isTrashed() || proposal->isCollection())) proposal.reset();
  // Both are set together or not at all, so the dialog gets a complete proposal or none.
  std::optional<std::string> parentUid;
  std::optional<std::string> parentName;
  if (proposal) {
    parentUid = proposal->uid;
    parentName = PageTitle::display(proposal, texts_.titles);
  }
  auto asked = hooks_.createCollectionDialog(parentUid, parentName);
  std::optional<Page> made = co_await asked;
  // The dialog answers with a page that already exists, so it is opened directly instead of
  // through runAndOpen, and not marked as just created.
  if (made && hooks_.openPage) hooks_.openPage(*made, false);
  co_return made;
}

}  // namespace vellumo
