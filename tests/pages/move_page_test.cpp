// Moving a page to another place on a real database: the page action with
// its notices and undo, and the move dialog's state (the first level, the
// reasons a level refuses the page, the title search and its filters),
// also over stored parents that run in a circle.
#include <gtest/gtest.h>

#include <QCoroTimer>

#include <functional>

#include "pages/move/move_page_controller.h"
#include "pages/page_actions_fixture.h"
#include "search/search_pages.h"
#include "search/search_repository.h"
#include "store/pages/move_destinations.h"
#include "support/fake_preference_store.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Tests page moves and the move dialog's controller against a real database, with recorders for
// notices and errors and a fake preference store. The fixture swaps the inherited actions for ones
// that can move pages. Tests of the action let a chooseMoveDestination hook answer in place of the
// dialog, then check the rows, the notice and the undo. Tests of the dialog get a controller from
// started(), which has already loaded its first level, send it events one by one and read its
// state.
class MovePageTest : public testing::PageActionsTest {
 protected:
  // The base set-up runs first because the lines below dereference the database, page store and
  // services it creates.
  void SetUp() override {
    PageActionsTest::SetUp();
    mover = std::make_unique<MovePage>(*pages, *unitOfWork);
    PageActionTexts texts = testing::englishTexts();
    texts.moved = "Page moved";
    // {place} becomes the title of the new parent, or the name of the top level: a move to the
    // root reads "Now in Pages."
    texts.nowIn = "Now in {place}.";
    texts.moveIntoItself = "A page can't be moved inside itself.";
    texts.moveIntoCollection = "Pages can't go inside collections: create an entry.";
    // Replaces the actions built by the base fixture, which have neither a mover nor the move
    // texts. The openPage hook set there goes with them, so `opened` stays empty here unless a
    // test sets the hook again.
    actions = std::make_unique<PageActions>(
        PageActionServices{*createPage, *createCollection, *archive, *trash, *pin, *fullWidth, *duplicator, *place,
                           *reorderPinned, *reader, *templates, host, notices, clipboard, mover.get()},
        texts);
    destinations = std::make_unique<MoveDestinations>(*db);
    repository = std::make_unique<SearchRepository>(*context);
    search = std::make_unique<SearchPages>(*repository);
  }
  // A controller for `page`, started and settled.
  std::unique_ptr<MovePageController> started(const Page& page, MoveSearch find = {}) {
    // An empty `find` means the real title search. A test passes its own to delay the answers or
    // add to them.
    if (!find) find = [this](QString text, SearchFilters filters) { return search->call(std::move(text), filters); };
    auto controller = std::make_unique<MovePageController>(*destinations, prefs, std::move(find));
    // Waits for the start to finish, so the remembered destination has been read and the first
    // level loaded before a test looks at the state.
    awaitTask(controller->send(MoveStarted{page}));
    return controller;
  }
  // Answers nullopt for the top level, the same form a page's parentUid has, so the two can be
  // compared directly.
  std::optional<std::string> destinationOf(const MovePageController& controller) {
    const auto& destination = controller.state().destination;
    return destination ? std::optional(destination->uid) : std::nullopt;
  }

  // Owned here, while the actions get only a raw pointer, so it has to stay in place as long as a
  // move may run.
  std::unique_ptr<MovePage> mover;
  std::unique_ptr<MoveDestinations> destinations;
  std::unique_ptr<SearchRepository> repository;
  std::unique_ptr<SearchPages> search;
  testing::FakePreferenceStore prefs;
};

// Each case builds its own tree: Top holds Sibling and Moving, Sibling holds Last child, Moving
// holds Below. Both valid destinations already have a child, so landing last among the children
// means something.
TEST_F(MovePageTest, MoveToPlacesThePageAfterTheLastChildAndItsUndoPutsItBack) {
  struct Case {
    const char* name;
    // The destination chosen for `moving` among the tree below.
    std::function<std::optional<std::string>(const Page& top, const Page& sibling, const Page& moving,
                                             const Page& below)>
        destination;
    bool moved;
    const char* notice;  // the notice, or the error notice when not moved
  };
  // The two refusals are the two ways a move could close a circle: the page as its own parent, and
  // a page below it as its parent.
  const std::vector<Case> cases = {
      {"to the top level", [](const Page&, const Page&, const Page&, const Page&) { return std::nullopt; }, true,
       "Page moved. Now in Pages."},
      {"under a sibling", [](const Page&, const Page& sibling, const Page&, const Page&) { return sibling.uid; },
       true, "Page moved. Now in Sibling."},
      {"into itself", [](const Page&, const Page&, const Page& moving, const Page&) { return moving.uid; }, false,
       "A page can't be moved inside itself."},
      {"into its own subpage", [](const Page&, const Page&, const Page&, const Page& below) { return below.uid; },
       false, "A page can't be moved inside itself."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorders live as long as the test, so what the previous case left has to go before this
    // one counts its notices.
    notices.shown.clear();
    host.errors.clear();
    const Page top = makePage("Top");
    const Page sibling = makePage("Sibling", top.uid);
    makePage("Last child", sibling.uid);
    const Page moving = makePage("Moving", top.uid);
    const Page below = makePage("Below", moving.uid);
    const std::optional<std::string> target = c.destination(top, sibling, moving, below);
    // Plays the dialog. The outer optional says whether the user chose at all, the inner one where
    // to: MoveResult{nullopt} is a choice of the top level, not a dismissal.
    actions->setHooks({.chooseMoveDestination = [target](QPointer<QObject>, Page) -> QCoro::Task<std::optional<MoveResult>> {
      co_return MoveResult{target};
    }});
    // Taken once the tree is complete, so an equal snapshot later proves that a refused move wrote
    // nothing.
    const std::string before = snapshot();
    EXPECT_EQ(awaitTask(actions->moveTo(&view, moving)), c.moved);
    if (!c.moved) {
      EXPECT_EQ(snapshot(), before);
      EXPECT_TRUE(notices.shown.empty());
      // A circle is refused with its own text. Other failures pass nullopt, as the test with the
      // trashed parent shows.
      EXPECT_EQ(host.errors, std::vector<std::optional<std::string>>{std::string(c.notice)});
      continue;
    }
    const Page after = reload(moving);
    EXPECT_EQ(after.parentUid, target);
    const std::vector<Page> siblings = run([target](SqlSession& s) { return PageStore::pagesChildren(s, target, true); });
    EXPECT_EQ(siblings.back().uid, moving.uid);  // after the last child
    // Only the moved page gets a new parent; its subpage still hangs under it and so travels
    // along.
    EXPECT_EQ(reload(below).parentUid, moving.uid);
    ASSERT_EQ(noticeTexts(), std::vector<std::string>{c.notice});
    EXPECT_TRUE(undoLast());
    EXPECT_EQ(reload(moving).parentUid, top.uid);
    // The parent alone would not prove the undo: the page also needs its old sort key to return to
    // its former place among the siblings.
    EXPECT_EQ(reload(moving).sortKey, moving.sortKey);
  }
}

// Two ways to end without a move: a failed write, which reports one error, and a dismissed dialog,
// which reports nothing.
TEST_F(MovePageTest, MoveToRefusesATrashedParentAndDoesNothingWhenDismissed) {
  const Page home = makePage("Home");
  const Page moving = makePage("Moving", home.uid);
  const Page bin = makePage("Binned");
  awaitTask(trash->moveToTrash(bin.uid));
  // The hook reads this by reference, so one hook can first answer with the trashed page and,
  // after the reset below, with a dismissal.
  std::optional<MoveResult> answer = MoveResult{bin.uid};
  actions->setHooks({.chooseMoveDestination = [&answer](QPointer<QObject>, Page) -> QCoro::Task<std::optional<MoveResult>> {
    co_return answer;
  }});
  const std::string before = snapshot();
  EXPECT_FALSE(awaitTask(actions->moveTo(&view, moving)));
  EXPECT_EQ(host.errors, std::vector<std::optional<std::string>>{std::nullopt});  // the generic notice
  answer.reset();
  EXPECT_FALSE(awaitTask(actions->moveTo(&view, moving)));
  // Still the one error of the first attempt; the dismissal added none.
  EXPECT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(notices.shown.empty());
}

// The dialog opens at the stored destination if that page is still live, and otherwise at the
// moving page's own parent. That fallback is blocked as alreadyHere, since confirming it would
// change nothing.
TEST_F(MovePageTest, TheFirstLevelFollowsTheRememberedDestinationWhenItCanStillTakePages) {
  const Page parent = makePage("Parent");
  const Page nested = makePage("Nested", parent.uid);
  const Page other = makePage("Other");
  const Page gone = makePage("Gone");
  awaitTask(trash->moveToTrash(gone.uid));
  const Page top = makePage("Top page");
  struct Case {
    const char* name;
    // Three different things: nullopt is no stored preference, an empty string is the top level,
    // and other values are the uid of a page.
    std::optional<std::string> stored;
    bool failingRead;
    Page moving;
    std::optional<std::string> level;
    std::optional<MoveBlock> block;
  };
  // Nested lives under Parent. With the top level stored it opens there unblocked, because that is
  // not its present place; with the trashed Gone stored it falls back to Parent and is blocked.
  const std::vector<Case> cases = {
      {"nothing stored, a top-level page", std::nullopt, false, top, std::nullopt, MoveBlock::alreadyHere},
      {"nothing stored, a nested page", std::nullopt, false, nested, parent.uid, MoveBlock::alreadyHere},
      {"the top level stored, a nested page", std::string(), false, nested, std::nullopt, std::nullopt},
      {"another page stored", other.uid, false, nested, other.uid, std::nullopt},
      {"a trashed page stored", gone.uid, false, nested, parent.uid, MoveBlock::alreadyHere},
      {"a page since deleted stored", std::string(32, 'f'), false, nested, parent.uid, MoveBlock::alreadyHere},
      {"an unreadable preference", other.uid, true, nested, parent.uid, MoveBlock::alreadyHere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs.values.clear();
    prefs.failingReads.clear();
    // Writes the key only if the case has a value, since a missing key and an empty one lead to
    // different levels.
    if (c.stored) prefs.values[MovePageController::kLastDestinationKey] = *c.stored;
    // The failing case also stores Other, so opening at Parent shows that the failed read counts
    // as nothing stored.
    if (c.failingRead) prefs.failingReads.insert(MovePageController::kLastDestinationKey);
    const auto controller = started(c.moving);
    // Holds for the failed read too: a broken preference must not keep the dialog from opening.
    EXPECT_EQ(controller->state().status, MoveToStatus::ready);
    EXPECT_EQ(destinationOf(*controller), c.level);
    EXPECT_EQ(controller->state().blockReason, c.block);
  }
}

// One controller walks through all steps, each starting at the level the last one reached, so
// their order matters: "up one level" expects Inside only because the step before it entered
// Deeper.
TEST_F(MovePageTest, BrowsingGivesEachLevelItsReasonAndConfirmingRemembersIt) {
  const Page moving = makePage("Moving");
  const Page inside = makePage("Inside", moving.uid);
  const Page deeper = makePage("Deeper", inside.uid);
  const Page shelf = makeCollection("Shelf");
  const Page folder = makePage("Folder", shelf.uid);  // a plain subpage of a collection
  // Must not turn up in the browsed level: the step into Shelf expects Folder as its only child.
  makeEntry(shelf, "An entry");
  const Page target = makePage("Target");
  const auto controller = started(moving);
  struct Step {
    const char* name;
    std::function<QCoro::Task<void>(MovePageController&)> send;
    std::optional<std::string> level;
    std::optional<MoveBlock> block;
    // Compared in order as well as content; at the top level that is the order in which the pages
    // were made.
    std::vector<std::string> children;
  };
  const std::vector<Step> steps = {
      {"into the page itself", [&](MovePageController& m) { return m.send(MoveToRowChosen{moving.uid}); },
       moving.uid, MoveBlock::intoItself, {inside.uid}},
      {"into a page below it", [&](MovePageController& m) { return m.send(MoveToRowChosen{deeper.uid}); },
       deeper.uid, MoveBlock::intoItself, {}},
      {"up one level", [](MovePageController& m) { return m.send(MoveUp{}); }, inside.uid, MoveBlock::intoItself,
       {deeper.uid}},
      {"into a collection", [&](MovePageController& m) { return m.send(MoveToRowChosen{shelf.uid}); }, shelf.uid,
       MoveBlock::intoCollection, {folder.uid}},
      {"up to the top level", [](MovePageController& m) { return m.send(MoveUp{}); }, std::nullopt,
       MoveBlock::alreadyHere, {moving.uid, shelf.uid, target.uid}},
      {"into another page", [&](MovePageController& m) { return m.send(MoveToRowChosen{target.uid}); }, target.uid,
       std::nullopt, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    awaitTask(step.send(*controller));
    EXPECT_EQ(destinationOf(*controller), step.level);
    EXPECT_EQ(controller->state().blockReason, step.block);
    std::vector<std::string> children;
    for (const PageTreeItem& child : controller->state().children) children.push_back(child.page.uid);
    EXPECT_EQ(children, step.children);
    // A refused level cannot be confirmed.
    if (step.block) {
      awaitTask(controller->send(MoveConfirmed{}));
      EXPECT_FALSE(controller->state().result);
    }
  }
  // The last step stopped in Target, the one level without a block reason, so this confirmation
  // goes through.
  awaitTask(controller->send(MoveConfirmed{}));
  EXPECT_EQ(controller->state().result, MoveResult{target.uid});
  // The same key the dialog reads when it starts, so the next move opens at Target.
  EXPECT_EQ(prefs.values[MovePageController::kLastDestinationKey], target.uid);
}

// Of all the pages with "garden" in the title, only the live ones that are neither entries nor
// templates may be listed.
TEST_F(MovePageTest, SearchListsLiveTitleHitsWithTheirPathsAndAtMostThirty) {
  const Page moving = makePage("Moving");
  const Page projects = makePage("Projects");
  const Page garden = makePage("Garden plan", projects.uid);
  const Page archived = makePage("Garden archive");
  awaitTask(archive->archive(archived.uid));
  const Page binned = makePage("Garden bin");
  awaitTask(trash->moveToTrash(binned.uid));
  const Page shelf = makeCollection("Garden shelf");
  makeEntry(shelf, "Garden entry");
  makeEntry(shelf, "Garden template", true);
  // A page whose body alone matches comes back without title ranges.
  const Page body = makePage("Notes");
  const auto controller = started(moving, [this, body](QString text, SearchFilters filters)
                                              -> QCoro::Task<std::vector<SearchResult>> {
    EXPECT_FALSE(filters.includeArchived);
    auto found = search->call(text, filters);
    std::vector<SearchResult> results = co_await std::move(found);
    // Added in front of the real hits and without title ranges, so the controller has to drop it
    // itself. "Notes" is missing from the expected map.
    results.insert(results.begin(), SearchResult{.pageUid = body.uid, .title = body.title});
    co_return results;
  });
  awaitTask(controller->send(MoveQueryChanged{"garden"}));
  // Keyed by title so that the check does not depend on the order of the hits.
  std::map<std::string, std::vector<std::string>> found;
  for (const MoveSearchResult& hit : controller->state().results) found[hit.page.title] = hit.path;
  // A path holds the titles of the pages above the hit, not its own: Garden plan has Projects, and
  // the top-level Garden shelf has an empty path.
  EXPECT_EQ(found, (std::map<std::string, std::vector<std::string>>{{"Garden plan", {"Projects"}},
                                                                    {"Garden shelf", {}}}));
  // A query keeps the browsed level; only its view changes.
  EXPECT_EQ(controller->state().query, "garden");

  // Forty matches are more than the limit, so the exact size below shows that the list is cut and
  // not just short.
  for (int i = 0; i < 40; ++i) makePage(testing::numbered("Many ", i));
  awaitTask(controller->send(MoveQueryChanged{"many"}));
  EXPECT_EQ(controller->state().results.size(), MovePageController::kMaxResults);

  awaitTask(controller->send(MoveQueryChanged{""}));
  EXPECT_TRUE(controller->state().results.empty());
}

// The first search is still waiting when the query is emptied. Its late answer contains Alpha, so
// an empty list at the end proves that the answer was thrown away.
TEST_F(MovePageTest, ASearchAnsweredAfterANewerOneIsDropped) {
  const Page moving = makePage("Moving");
  makePage("Alpha");
  // The first search answers only after the second has been typed.
  int calls = 0;
  MoveSearch slowFirst = [this, &calls](QString text, SearchFilters filters) -> QCoro::Task<std::vector<SearchResult>> {
    // Each call keeps its own number before it first suspends, because `calls` may have moved on
    // by the time it resumes.
    const int call = ++calls;
    auto found = search->call(text, filters);
    std::vector<SearchResult> results = co_await std::move(found);
    if (call == 1) co_await QCoro::sleepFor(std::chrono::milliseconds(200));
    co_return results;
  };
  const auto controller = started(moving, slowFirst);
  // Not awaited yet. A QCoro task starts running when it is called, so this search is already
  // under way when the next line sends the empty query.
  auto first = controller->send(MoveQueryChanged{"alpha"});
  awaitTask(controller->send(MoveQueryChanged{""}));
  // Without this wait the checks would run before the old answer arrives and would pass without
  // testing anything.
  awaitTask(std::move(first));
  EXPECT_TRUE(controller->state().query.isEmpty());
  EXPECT_TRUE(controller->state().results.empty());
}

TEST_F(MovePageTest, ParentsInACircleNeitherHangBrowsingNorSearch) {
  const Page a = makePage("Loop a");
  const Page b = makePage("Loop b", a.uid);
  // Written straight to the table because a move refuses to create such a circle. Afterwards a
  // lies under b and b under a.
  sql("UPDATE pages SET parent_uid = ? WHERE uid = ?", {b.uid, a.uid});
  const Page moving = makePage("Moving");
  const auto controller = started(moving);
  awaitTask(controller->send(MoveToRowChosen{b.uid}));
  EXPECT_EQ(destinationOf(*controller), b.uid);
  // From b the parents lead to a and then back to b. The walk has to stop there, with one entry
  // instead of an endless trail.
  EXPECT_EQ(controller->state().breadcrumb.size(), 1u);
  awaitTask(controller->send(MoveQueryChanged{"loop"}));
  // Both pages of the circle are found, so working out the paths of the hits comes to an end as
  // well.
  EXPECT_EQ(controller->state().results.size(), 2u);
  // Moving a page of the circle under its own child is refused.
  const auto looped = started(a);
  awaitTask(looped->send(MoveToRowChosen{b.uid}));
  EXPECT_EQ(looped->state().blockReason, MoveBlock::intoItself);
}

}  // namespace
}  // namespace vellumo
