// The page actions on a real database: their writes, their notices and
// undos, the generic error notice for a typed failure, and the hooks the
// window's root sets.
#include <gtest/gtest.h>

#include <functional>

#include "pages/page_actions_fixture.h"

namespace vellumo {
namespace {

using testing::awaitTask;
using testing::PageActionsTest;

// A reversible action: what it writes, what it says, and what its undo puts
// back.
struct ReversibleCase {
  const char* name;
  // Works on the service directly and not through the actions, so preparing a case leaves no
  // notice behind.
  std::function<void(ArchivePages&, const Page& parent)> prepare;
  std::function<QCoro::Task<bool>(PageActions&, QObject*, const Page& child)> act;
  const char* notice;
  // Asked twice with opposite expectations: true after the action, false again after the undo.
  std::function<bool(const Page&)> done;
};

// The action hits the middle page of three, and the grandchild shows that the pages below it
// follow, both on the way out and on the way back.
TEST_F(PageActionsTest, ReversibleActionsWriteTheSubtreeSayDoneAndUndoToTheFormerState) {
  const std::vector<ReversibleCase> cases = {
      {"trash", [](ArchivePages&, const Page&) {},
       [](PageActions& a, QObject* v, const Page& p) { return a.moveToTrash(v, p); },
       "In the Trash. The page stays there for 30 days.", [](const Page& p) { return p.isTrashed(); }},
      {"archive", [](ArchivePages&, const Page&) {},
       [](PageActions& a, QObject* v, const Page& p) { return a.archive(v, p); }, "Page archived",
       [](const Page& p) { return p.isArchived(); }},
      // Unarchiving a page of an archived subtree brings the whole group
      // back; the undo archives the group's root again.
      {"unarchive", [](ArchivePages& archiving, const Page& parent) { awaitTask(archiving.archive(parent.uid)); },
       [](PageActions& a, QObject* v, const Page& p) { return a.unarchive(v, p); }, "Page unarchived",
       [](const Page& p) { return !p.isArchived(); }},
  };
  for (const ReversibleCase& c : cases) {
    SCOPED_TRACE(c.name);
    notices.shown.clear();
    const Page parent = makePage("Parent");
    const Page child = makePage("Child", parent.uid);
    const Page grandchild = makePage("Grandchild", child.uid);
    c.prepare(*archive, parent);
    // The child is read again because `prepare` may have archived it since it was made, and the
    // action should get the record as it now stands.
    EXPECT_TRUE(awaitTask(c.act(*actions, &view, reload(child))));
    EXPECT_TRUE(c.done(reload(child)));
    EXPECT_TRUE(c.done(reload(grandchild)));
    ASSERT_EQ(noticeTexts(), std::vector<std::string>{c.notice});
    // Checked before undoLast() calls it.
    ASSERT_TRUE(notices.shown.back().undo);
    EXPECT_TRUE(undoLast());
    EXPECT_FALSE(c.done(reload(child)));
    EXPECT_FALSE(c.done(reload(grandchild)));
    EXPECT_EQ(notices.shown.size(), 1u);  // the undo says nothing of its own
  }
  EXPECT_TRUE(host.errors.empty());
}

// The notice has to name the place the page really returned to, which is not its old parent when
// that parent is in the trash itself.
TEST_F(PageActionsTest, RestoreNamesWhereTheGroupIsBack) {
  struct Case {
    const char* name;
    bool trashParentFirst;
    const char* notice;
  };
  for (const Case& c : {Case{"under its parent", false, "Page restored. It's back in Parent."},
                        Case{"parent in another trash group", true, "Page restored. It's back in Pages."}}) {
    SCOPED_TRACE(c.name);
    notices.shown.clear();
    const Page parent = makePage("Parent");
    const Page child = makePage("Child", parent.uid);
    awaitTask(trash->moveToTrash(child.uid));
    // The child goes first and so forms a trash group of its own. Restoring it leaves Parent in
    // the trash, and the child comes back at the top level, called "Pages".
    if (c.trashParentFirst) awaitTask(trash->moveToTrash(parent.uid));
    awaitTask(actions->restoreFromTrash(&view, reload(child)));
    EXPECT_FALSE(reload(child).isTrashed());
    EXPECT_EQ(noticeTexts(), std::vector<std::string>{c.notice});
    // Restoring offers no undo, unlike trashing.
    EXPECT_FALSE(notices.shown.back().undo);
  }
}

// Whether a toggle pins or unpins is decided by the record passed in and not by the stored row.
// `first` and `second` were read before they had a key, so both calls pin.
TEST_F(PageActionsTest, PinFollowsTheRecordTheCallerShows) {
  const Page first = makePage("First");
  const Page second = makePage("Second");
  awaitTask(actions->togglePin(&view, first));
  awaitTask(actions->togglePin(&view, second));
  EXPECT_LT(*reload(first).favoriteKey, *reload(second).favoriteKey);  // appended at the end
  // A stale record without a key pins again: nothing is written, and the
  // notice follows what the user saw.
  const std::string kept = *reload(second).favoriteKey;
  awaitTask(actions->togglePin(&view, second));
  EXPECT_EQ(reload(second).favoriteKey, kept);
  // This record was read again and has its key, so the same call now unpins.
  awaitTask(actions->togglePin(&view, reload(first)));
  EXPECT_FALSE(reload(first).favoriteKey.has_value());
  // The third "Pinned" belongs to the stale record: the notice appears although nothing was
  // written.
  EXPECT_EQ(noticeTexts(), (std::vector<std::string>{"Pinned", "Pinned", "Pinned", "Unpinned"}));
}

// The children are A, X, B, Y, C with X trashed and Y archived. The user sees only A, B and C, so
// a step of one must skip the hidden pages and still leave them where they are.
TEST_F(PageActionsTest, ReorderingMovesAmongTheVisibleAndKeepsHiddenChildrenInTheirSlots) {
  const Page parent = makePage("Parent");
  const Page a = makePage("A", parent.uid);
  const Page hiddenTrashed = makePage("X", parent.uid);
  const Page b = makePage("B", parent.uid);
  const Page hiddenArchived = makePage("Y", parent.uid);
  const Page c = makePage("C", parent.uid);
  awaitTask(trash->moveToTrash(hiddenTrashed.uid));
  awaitTask(archive->archive(hiddenArchived.uid));
  const std::vector<std::string> visible = {a.uid, b.uid, c.uid};

  // Not in the visible list, so asking to move it must change nothing.
  const Page elsewhere = makePage("Elsewhere");
  // Taken after the trashing and archiving, so it covers just the three requests below that have
  // nowhere to go.
  const std::string untouched = snapshot();
  awaitTask(actions->moveAmongSiblings(&view, a, visible, -1));  // first, up
  awaitTask(actions->moveAmongSiblings(&view, c, visible, +1));  // last, down
  awaitTask(actions->moveAmongSiblings(&view, elsewhere, visible, +1));
  EXPECT_EQ(snapshot(), untouched);
  EXPECT_EQ(childTitles(parent.uid), (std::vector<std::string>{"A", "X", "B", "Y", "C"}));

  // The visible pages hold slots 0, 2 and 4. Moving C up changes A, B, C to A, C, B in those
  // slots, while X and Y stay in 1 and 3.
  awaitTask(actions->moveAmongSiblings(&view, c, visible, -1));
  EXPECT_EQ(childTitles(parent.uid), (std::vector<std::string>{"A", "X", "C", "Y", "B"}));
  const std::vector<Page> kids = run([&](SqlSession& s) { return PageStore::pagesChildren(s, parent.uid, true); });
  ASSERT_EQ(kids.size(), 5u);
  EXPECT_EQ(kids[0].sortKey, "a0");
  // Strictly rising, so that two children with equal keys would fail the test.
  for (std::size_t i = 1; i < kids.size(); ++i) EXPECT_LT(kids[i - 1].sortKey, kids[i].sortKey);
  EXPECT_TRUE(notices.shown.empty());
}

// Each action is asked for something the store refuses. The user gets the generic error, and
// neither a row, a notice nor an opened page may result.
TEST_F(PageActionsTest, ATypedFailureShowsTheGenericErrorAndNoNotice) {
  const Page collection = makeCollection("Table");
  const Page gone = makePage("Gone");
  awaitTask(trash->moveToTrash(gone.uid));
  struct Case {
    const char* name;
    // A function and not a task, because a QCoro task starts as soon as it is made. This way the
    // action runs only after the errors are cleared and the snapshot is taken.
    std::function<QCoro::Task<bool>()> act;
  };
  // Brings the actions that return a page to the same form as the others: no page becomes false.
  const auto asBool = [](QCoro::Task<std::optional<Page>> task) -> QCoro::Task<bool> {
    const std::optional<Page> page = co_await std::move(task);
    co_return page.has_value();
  };
  // An action without a result answers false here.
  const auto noResult = [](QCoro::Task<void> task) -> QCoro::Task<bool> {
    co_await std::move(task);
    co_return false;
  };
  const std::vector<Case> cases = {
      {"full width of a collection", [&] { return noResult(actions->toggleFullWidth(&view, collection)); }},
      {"duplicate a trashed page", [&] { return asBool(actions->duplicate(&view, reload(gone))); }},
      {"template of a page that is no entry", [&] { return asBool(actions->saveAsTemplate(&view, reload(gone))); }},
      {"subpage of a trashed page", [&] { return asBool(actions->newSubpage(&view, reload(gone))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.errors.clear();
    const std::string before = snapshot();
    const bool answered = awaitTask(c.act());
    // Says nothing about the full width case, where noResult answers false in any event; there the
    // error and the snapshot do the checking.
    EXPECT_FALSE(answered);
    // A single nullopt: exactly one error, without a text of its own.
    EXPECT_EQ(host.errors, std::vector<std::optional<std::string>>{std::nullopt});
    EXPECT_EQ(snapshot(), before);
  }
  EXPECT_FALSE(reload(collection).fullWidth);
  EXPECT_TRUE(notices.shown.empty());
  EXPECT_TRUE(opened.empty());
}

// Covers the title, place and opening of a copy. A blank title counts as untitled, but other
// titles are used exactly as they are.
TEST_F(PageActionsTest, DuplicateTitlesTheCopyPlacesItAfterTheSourceAndOpensIt) {
  struct Case {
    const char* title;
    const char* copy;
  };
  // " Plan " keeps both its spaces, so its copy has two before "(copy)"; "" and " \t " have
  // nothing to show and become "Untitled (copy)".
  for (const Case& c : {Case{"Plan", "Plan (copy)"}, Case{"", "Untitled (copy)"}, Case{" \t ", "Untitled (copy)"},
                        Case{" Plan ", " Plan  (copy)"}}) {
    SCOPED_TRACE(c.title);
    notices.shown.clear();
    opened.clear();
    const Page source = makePage(c.title);
    const Page child = makePage("Child", source.uid);
    // Made after the source, so the copy has to find a sort key between two existing ones and
    // cannot simply go last.
    const Page next = makePage("Next");
    const std::optional<Page> copy = awaitTask(actions->duplicate(&view, source));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->title, c.copy);
    EXPECT_GT(copy->sortKey, source.sortKey);
    EXPECT_LT(copy->sortKey, next.sortKey);
    EXPECT_EQ(childTitles(copy->uid), std::vector<std::string>{"Child"});  // subpages keep their titles
    // The false means that the copy opens like an existing page and not as just created.
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, bool>>{{copy->uid, false}}));
    EXPECT_EQ(noticeTexts(), std::vector<std::string>{"Copy created"});
  }
}

// Three ways to create a page, all opened with justCreated set. Only the subpage reports a parent,
// so `expanded` ends up with one entry.
TEST_F(PageActionsTest, NewPagesOpenAsJustCreatedAndTellTheirParent) {
  std::vector<std::string> expanded;
  PageActionHooks hooks;
  hooks.openPage = [this](const Page& page, bool justCreated) { opened.emplace_back(page.uid, justCreated); };
  hooks.subpageCreated = [&](const std::string& parentUid) { expanded.push_back(parentUid); };
  actions->setHooks(hooks);
  const Page parent = makePage("Parent");
  const std::optional<Page> top = awaitTask(actions->newPage(&view));
  const std::optional<Page> sub = awaitTask(actions->newSubpage(&view, parent));
  // With no createCollectionDialog hook set, the collection is created directly. The next test
  // sets the hook and expects the dialog's page instead.
  const std::optional<Page> table = awaitTask(actions->newCollection(&view, "Table"));
  // Stops here if one is missing, since all three are dereferenced below.
  ASSERT_TRUE(top && sub && table);
  EXPECT_FALSE(top->parentUid.has_value());
  EXPECT_EQ(sub->parentUid, parent.uid);
  EXPECT_TRUE(table->isCollection());
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, bool>>{{top->uid, true}, {sub->uid, true}, {table->uid, true}}));
  EXPECT_EQ(expanded, std::vector<std::string>{parent.uid});
}

// The dialog is offered the current page by uid and name, except when that page is a collection or
// in the trash; then it gets nothing, as if no page were open.
TEST_F(PageActionsTest, TheCollectionDialogIsProposedTheCurrentPageUnlessItCannotHoldOne) {
  const Page plain = makePage("Notes");
  const Page collection = makeCollection("Table");
  const Page trashed = makePage("Gone");
  awaitTask(trash->moveToTrash(trashed.uid));
  struct Case {
    const char* name;
    std::optional<Page> current;
    std::optional<std::string> proposedUid;
    std::optional<std::string> proposedName;
  };
  // The trashed page is read again, because the record from makePage was taken before it went to
  // the trash and would look live.
  const std::vector<Case> cases = {{"a page", plain, plain.uid, "Notes"},
                                   {"a collection", collection, std::nullopt, std::nullopt},
                                   {"a trashed page", reload(trashed), std::nullopt, std::nullopt},
                                   {"none", std::nullopt, std::nullopt, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    // Starts with a value no case expects, so a hook that was never called cannot pass for one
    // called with nullopt.
    std::optional<std::string> askedUid = "unset";
    std::optional<std::string> askedName = "unset";
    PageActionHooks hooks;
    hooks.openPage = [this](const Page& page, bool justCreated) { opened.emplace_back(page.uid, justCreated); };
    hooks.currentPage = [&] { return c.current; };
    // Answers with a collection that already exists, so the test can tell that the action opens
    // what the dialog returns and makes none itself.
    hooks.createCollectionDialog = [&, made = collection](std::optional<std::string> uid,
                                                          std::optional<std::string> name)
        -> QCoro::Task<std::optional<Page>> {
      askedUid = uid;
      askedName = name;
      co_return made;
    };
    actions->setHooks(hooks);
    const std::optional<Page> made = awaitTask(actions->newCollection(&view, "Table"));
    EXPECT_EQ(askedUid, c.proposedUid);
    EXPECT_EQ(askedName, c.proposedName);
    ASSERT_TRUE(made);
    // Here justCreated is false, unlike a collection the action creates without a dialog.
    EXPECT_EQ(opened, (std::vector<std::pair<std::string, bool>>{{collection.uid, false}}));
  }
}

// Two actions whose notices also give a hint on what to do next; the second is not awaited and has
// copied the link when it returns.
TEST_F(PageActionsTest, SaveAsTemplateAndCopyLinkSayWhatTheyDid) {
  const Page collection = makeCollection("Tasks");
  const Page entry = makeEntry(collection, "Weekly");
  const std::optional<Page> made = awaitTask(actions->saveAsTemplate(&view, entry));
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->isTemplate);
  // The template stays in the collection of the entry it was made from.
  EXPECT_EQ(made->collectionUid, collection.uid);
  ASSERT_EQ(notices.shown.size(), 1u);
  EXPECT_EQ(notices.shown[0].text, "Template saved. Use it from New entry.");
  EXPECT_EQ(notices.shown[0].kind, PageNoticeKind::success);
  EXPECT_TRUE(opened.empty());  // a template is not opened

  actions->copyLink(&view, entry);
  EXPECT_EQ(clipboard.text, "vellumo://page/" + entry.uid);
  // The prefix plus exactly 32 characters, so the uid is in the link in full with nothing after
  // it.
  EXPECT_EQ(clipboard.text.size(), std::string("vellumo://page/").size() + 32);
  EXPECT_EQ(notices.shown.back().text, "Link copied. Paste it on a page to create the mention.");
}

// A view can be destroyed while its action is still running. The write must go through all the
// same, but there is nobody left to tell.
TEST_F(PageActionsTest, AGoneViewGetsNoNoticeButTheWriteHappens) {
  const Page page = makePage("Page");
  auto gone = std::make_unique<QObject>();
  // A QPointer turns null by itself when its object is destroyed, so after the reset the actions
  // receive a null view and not a dangling one.
  const QPointer<QObject> pointer = gone.get();
  gone.reset();
  EXPECT_TRUE(awaitTask(actions->archive(pointer, page)));
  EXPECT_TRUE(reload(page).isArchived());
  // Full width is refused for a collection, so this checks the failing path: without a view even
  // the generic error is left out.
  awaitTask(actions->toggleFullWidth(pointer, makeCollection("Table")));
  EXPECT_TRUE(notices.shown.empty());
  EXPECT_TRUE(host.errors.empty());
}

}  // namespace
}  // namespace vellumo
