// The collection screen's state holder on a real database: loading and its
// states, the reload loop under held queries and hand-made ticks, the slow
// loading flag on manual timers, view management with its notices, search,
// folded groups and failing writes.
#include <gtest/gtest.h>

#include "collection_screen_fixture.h"
#include "support/await_task.h"

namespace vellumo::testing {
namespace {

using Status = CollectionStatus;
using Kind = CollectionNoticeKind;

// The uid asked for matches no view, and requestedViewUid reads back as the table view: the
// fallback is written into the state, not just used for drawing.
TEST_F(CollectionScreenTest, OpeningLoadsOnceAndShowsTheFirstViewWhenTheAskedOneIsGone) {
  open("no-such-view");
  ASSERT_TRUE(ready());
  EXPECT_EQ(state().collection->title, "Books");
  EXPECT_EQ(state().requestedViewUid, tableView);
  EXPECT_EQ(state().activeView()->name, "Table");
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Dune", "Emma", "Ulysses"}));
  EXPECT_EQ(state().schema.properties().size(), 2u);
  EXPECT_TRUE(state().ancestors.empty());
  EXPECT_FALSE(state().slowLoading);
  // The watch's answer on subscription starts no second load.
  settleEvents();
  // Checked only after the events have settled, since a second load started by the subscription
  // could otherwise come after the count was read.
  EXPECT_EQ(controller->loadCount(), 1);
}

TEST_F(CollectionScreenTest, APlainPageOrAMissingOneIsNotFoundNotAnError) {
  for (const std::string& uid : {plainPage, pageUid(99)}) {
    open(std::nullopt, uid);
    // Waits for loading to end, not for notFound, so a wrong outcome such as error shows up in the
    // comparison below and not as a timeout.
    ASSERT_TRUE(eventually([&] { return state().status != Status::loading; })) << uid;
    EXPECT_EQ(state().status, Status::notFound) << uid;
  }
}

TEST_F(CollectionScreenTest, ChangesDuringALoadCauseExactlyOneMoreLoad) {
  // The hold has to be on before open, or the first query could run through before there is a gate
  // to stop it.
  reads->hold = true;
  open();
  ASSERT_TRUE(eventually([&] { return reads->gates.size() == 1; }));
  // Three writes land while the first load waits.
  for (int i = 0; i < 3; ++i) reads->tick();
  settleEvents();
  EXPECT_EQ(controller->loadCount(), 1);
  // The hold is still on here, so this lets only the first load go on, and the load that follows
  // stops at a gate of its own. That gives the test a moment to count it.
  reads->release();
  ASSERT_TRUE(eventually([&] { return reads->gates.size() == 1; }));
  EXPECT_EQ(controller->loadCount(), 2);
  // The hold goes off before the release, so that nothing from here on stops at a gate.
  reads->hold = false;
  reads->release();
  ASSERT_TRUE(ready());
  settleEvents();
  EXPECT_EQ(controller->loadCount(), 2);
  // Three ticks fold into one follow-up: 1 first load + 1 repeat = 2 queries, not 4.
  EXPECT_EQ(reads->queries, 2);
}

TEST_F(CollectionScreenTest, ALargeViewShowsItsFirstRowsAtOnceAndTheRestAfterThem) {
  set(pageUid(13), length, NumberValue{310});
  // With one row in the first answer, the other two entries have a place in the order but neither
  // page nor values, until the rest is read.
  answerFirstRows(1);
  reads->holdRest = true;
  open();
  ASSERT_TRUE(ready());
  // Every entry is listed in order; only the first one's page and values
  // are there yet.
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"Dune", "Emma", "Ulysses"}));
  EXPECT_FALSE(state().result->complete);
  EXPECT_EQ(state().result->pages.size(), 1u);
  EXPECT_TRUE(state().result->entries[2].values.empty());
  ASSERT_TRUE(eventually([&] { return reads->restGates.size() == 1; }));
  reads->releaseRest();
  ASSERT_TRUE(eventually([&] { return state().result->complete; }));
  EXPECT_EQ(state().result->pages.size(), 3u);
  // Entry 2 had no values above, so the 310 written before opening can only have come with the
  // rest.
  EXPECT_EQ(state().result->entries[2].values.at(length.uid), PropertyValue(NumberValue{310}));
  settleEvents();
  // Reading the rest belongs to the load that gave the first rows; it counts neither as a load nor
  // as a query.
  EXPECT_EQ(controller->loadCount(), 1);
  EXPECT_EQ(reads->queries, 1);
}

TEST_F(CollectionScreenTest, AChangeWhileTheRestLoadsDropsItForOneMoreLoad) {
  answerFirstRows(1);
  reads->holdRest = true;
  open();
  ASSERT_TRUE(eventually([&] { return reads->restGates.size() == 1; }));
  // Two writes land while the rest of the first load waits: its rows are
  // stale, and one more load replaces them.
  set(pageUid(13), length, NumberValue{42});
  reads->tick();
  reads->tick();
  reads->releaseRest();
  // holdRest is still on, so the gate seen now is that of the second load. The result being
  // incomplete shows that the first load's late rows were not taken as the rest of this one.
  ASSERT_TRUE(eventually([&] { return reads->restGates.size() == 1; }));
  EXPECT_EQ(controller->loadCount(), 2);
  EXPECT_FALSE(state().result->complete);
  reads->holdRest = false;
  reads->releaseRest();
  ASSERT_TRUE(eventually([&] { return state().result->complete; }));
  EXPECT_EQ(state().result->entries[2].values.at(length.uid), PropertyValue(NumberValue{42}));
  settleEvents();
  EXPECT_EQ(controller->loadCount(), 2);
  EXPECT_EQ(reads->queries, 2);
  // One read of the rest for each load: the first was carried out too, but its rows were dropped.
  EXPECT_EQ(reads->restReads, 2);
}

TEST_F(CollectionScreenTest, TheSkeletonShowsOnlyWhenTheFirstLoadTakesLongerThan300Ms) {
  struct Case {
    bool held;
    std::chrono::milliseconds wait;
    bool slow;
  };
  // The limit is tested from both sides: at 299 ms the flag is still off, at exactly 300 ms it is
  // on. The third case loads before the clock moves, so even 1000 ms must not raise it.
  for (const Case c : {Case{true, std::chrono::milliseconds(299), false}, Case{true, std::chrono::milliseconds(300), true},
                       Case{false, std::chrono::milliseconds(1000), false}}) {
    reads->hold = c.held;
    open();
    if (c.held) ASSERT_TRUE(eventually([&] { return reads->gates.size() == 1; }));
    else ASSERT_TRUE(ready());
    timers.advance(c.wait);
    EXPECT_EQ(state().slowLoading, c.slow) << c.wait.count();
    reads->hold = false;
    reads->release();
    ASSERT_TRUE(ready());
    EXPECT_FALSE(state().slowLoading);
    // A finished load must leave no timer behind. In the 299 ms case one was still 1 ms from
    // firing, so it has to be cancelled when the load ends.
    EXPECT_EQ(timers.pendingCount(), 0u);
  }
}

TEST_F(CollectionScreenTest, SelectingViewsLoadsOnlyForAnotherView) {
  open();
  ASSERT_TRUE(ready());
  // The table view is already showing, so selecting it again must not load.
  send(SelectView{tableView});
  EXPECT_EQ(controller->loadCount(), 1);
  // Folds a group so that the last check can see the switch of view clear it.
  send(ToggleGroup{"g"});
  send(SelectView{listView});
  EXPECT_EQ(controller->loadCount(), 2);
  EXPECT_EQ(state().requestedViewUid, listView);
  EXPECT_TRUE(state().collapsedGroups.empty());
}

TEST_F(CollectionScreenTest, AViewSelectedDuringALoadStaysSelected) {
  reads->hold = true;
  open();
  ASSERT_TRUE(eventually([&] { return reads->gates.size() == 1; }));
  controller->add(SelectView{listView});
  reads->hold = false;
  reads->release();
  // Both conditions are needed: the first load may also reach ready, with the count still at 1,
  // and the check would then run too early.
  ASSERT_TRUE(eventually([&] { return controller->loadCount() == 2 && state().status == Status::ready; }));
  settleEvents();
  EXPECT_EQ(state().requestedViewUid, listView);
}

TEST_F(CollectionScreenTest, ViewsAreAddedDuplicatedRenamedRetypedDeletedAndRestored) {
  open();
  ASSERT_TRUE(ready());
  send(AddView{"Shelf", ViewType::list});
  EXPECT_EQ(state().activeView()->name, "Shelf");
  EXPECT_EQ(state().activeView()->type, ViewType::list);
  // Copied now because the next event moves requestedViewUid on to the duplicate.
  const std::string shelf = *state().requestedViewUid;

  send(DuplicateView{shelf, "Shelf (copy)"});
  EXPECT_EQ(state().activeView()->name, "Shelf (copy)");
  const std::string copy = *state().requestedViewUid;
  send(RenameView{copy, "Reading"});
  send(ReloadEntries{});  // what the data-change tick does after each write
  send(ChangeViewType{copy, ViewType::table});
  send(ReloadEntries{});
  EXPECT_EQ(state().activeView()->name, "Reading");
  EXPECT_EQ(state().activeView()->type, ViewType::table);
  // Two views at the start, plus Shelf and its copy, make 4.
  EXPECT_EQ(state().schema.views().size(), 4u);

  // Deleting the active view shows the first other one and tells which went.
  send(DeleteView{copy});
  EXPECT_EQ(state().requestedViewUid, tableView);
  ASSERT_TRUE(state().notice);
  EXPECT_EQ(state().notice->kind, Kind::viewDeleted);
  EXPECT_EQ(state().notice->viewUid, copy);
  EXPECT_EQ(state().schema.views().size(), 3u);
  send(RestoreView{copy});
  EXPECT_EQ(state().requestedViewUid, copy);
  EXPECT_EQ(state().schema.views().size(), 4u);
  // Asks the table itself: a deleted view is a row with deleted_at set, and restoring has to clear
  // it again.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM views WHERE deleted_at IS NULL"), "4");
}

TEST_F(CollectionScreenTest, TheLastViewCannotBeDeletedAndEveryNoticeHasANewId) {
  open();
  ASSERT_TRUE(ready());
  // Removes the view that is not showing, which leaves the table view as the last one.
  send(DeleteView{listView});
  ASSERT_TRUE(state().notice);
  EXPECT_EQ(state().notice->id, 1);
  // The joined hlc values stand for the state of all view rows; if the refused delete changed one
  // of them, the comparison below would fail.
  const auto before = scalar("SELECT group_concat(hlc) FROM views");
  send(DeleteView{tableView});
  EXPECT_EQ(state().notice->kind, Kind::lastView);
  EXPECT_EQ(state().notice->id, 2);
  EXPECT_EQ(scalar("SELECT group_concat(hlc) FROM views"), before);
  EXPECT_EQ(state().schema.views().size(), 1u);

  // A value for a property that does not exist fails: only a notice.
  const CollectionViewState kept = state();
  send(SetEntryValue{pageUid(11), "no-such-property", PropertyValue(NumberValue{3})});
  EXPECT_EQ(state().notice->kind, Kind::failed);
  EXPECT_EQ(state().notice->id, 3);
  CollectionViewState withoutNotice = state();
  // Putting the old notice back narrows the comparison to everything else, so the failed write may
  // change the notice and nothing more.
  withoutNotice.notice = kept.notice;
  EXPECT_EQ(withoutNotice, kept);
}

TEST_F(CollectionScreenTest, EditsReachTheStoreAndComeBackThroughTheWatch) {
  // Set before opening. No tick or ReloadEntries is sent in this test, so the edits can show up
  // only if the watch reports them.
  reads->realWatch = true;
  open();
  ASSERT_TRUE(ready());
  send(SetEntryValue{pageUid(12), length.uid, PropertyValue(NumberValue{1234.5})});
  send(RenameEntry{pageUid(11), "Dune Messiah"});
  send(RenameCollection{"Library"});
  // Waits for all three edits together, as they may arrive in different loads.
  ASSERT_TRUE(eventually([&] {
    return state().collection->title == "Library" && shownTitles().front() == "Dune Messiah" &&
           state().result->entries[1].values.count(length.uid) == 1;
  }));
  EXPECT_EQ(state().result->entries[1].values.at(length.uid), PropertyValue(NumberValue{1234.5}));
  EXPECT_EQ(scalar("SELECT value FROM property_values WHERE page_uid = '" + pageUid(12) + "'"), "{\"n\":1234.5}");

  // Moving the last entry first, then adding one: the callback gets it.
  send(MoveEntry{pageUid(13), std::nullopt});
  std::optional<Page> added;
  send(AddEntry{[&](const Page& page) { added = page; }, std::nullopt});
  ASSERT_TRUE(added);
  ASSERT_TRUE(eventually([&] { return shownTitles().size() == 4; }));
  EXPECT_EQ(shownTitles()[0], "Ulysses");
  EXPECT_EQ(state().result->entries.back().uid, added->uid);
  // Taken as a baseline because the number of loads the watch has caused is not fixed. Folding and
  // unfolding one group must add none.
  const auto watched = controller->loadCount();
  send(ToggleGroup{"a"});
  send(ToggleGroup{"a"});
  EXPECT_TRUE(state().collapsedGroups.empty());
  EXPECT_EQ(controller->loadCount(), watched);
}

TEST_F(CollectionScreenTest, SearchTextIsPassedOnUntrimmedAndBlankIsNoSearch) {
  open();
  ASSERT_TRUE(ready());
  send(SetSearchText{std::string("   ")});
  // The state keeps the three blanks as typed, while the query gets no search at all.
  EXPECT_EQ(reads->lastSearch, std::nullopt);
  EXPECT_EQ(state().searchText, std::string("   "));
  send(SetSearchText{std::string(" emm")});
  EXPECT_EQ(reads->lastSearch, std::string(" emm"));
  send(SetSearchText{std::nullopt});
  EXPECT_EQ(reads->lastSearch, std::nullopt);
  EXPECT_EQ(state().searchText, std::nullopt);
  EXPECT_EQ(shownTitles().size(), 3u);
}

TEST_F(CollectionScreenTest, AFailedFirstLoadIsAnErrorALaterOneKeepsWhatIsShown) {
  // Fails one load only, so the LoadCollection sent below as a retry succeeds.
  reads->failNext = true;
  open();
  ASSERT_TRUE(eventually([&] { return state().status == Status::error; }));
  send(LoadCollection{std::nullopt});
  EXPECT_EQ(state().status, Status::ready);
  const CollectionViewState shown = state();
  reads->failNext = true;
  send(ReloadEntries{});
  // The whole state is compared, notice included: a failed reload does not even announce itself.
  EXPECT_EQ(state(), shown);
}

TEST_F(CollectionScreenTest, TemplatesAreCreatedAndOneBecomesTheDefault) {
  open();
  ASSERT_TRUE(ready());
  std::optional<Page> made;
  send(CreateTemplate{[&](const Page& page) { made = page; }});
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->isTemplate);
  send(SetDefaultTemplate{made->uid});
  send(ReloadEntries{});
  ASSERT_EQ(state().templates.size(), 1u);
  ASSERT_TRUE(state().collection->collectionConfig);
  EXPECT_EQ(state().collection->collectionConfig->defaultTemplate, made->uid);
  EXPECT_EQ(shownTitles().size(), 3u);  // templates are no entries
}

TEST_F(CollectionScreenTest, AClosedHolderEmitsNothing) {
  reads->hold = true;
  open();
  ASSERT_TRUE(eventually([&] { return reads->gates.size() == 1; }));
  // Closed while its query is held, so the answer released below reaches a holder that is already
  // closed. The status must stay at the last one emitted, loading.
  controller->close();
  reads->hold = false;
  reads->release();
  settleEvents();
  EXPECT_EQ(state().status, Status::loading);
  // 500 ms is past the 300 ms limit, so a slow loading timer that outlived the close would fire
  // here.
  timers.advance(std::chrono::milliseconds(500));
  EXPECT_FALSE(state().slowLoading);
}

}  // namespace
}  // namespace vellumo::testing
