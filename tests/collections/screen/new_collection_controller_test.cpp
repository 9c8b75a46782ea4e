// The new-collection dialog's state holder on a real database: a blank
// collection and a starter made once, a second create while one runs
// ignored, failures counted so that each is told, and the starters' texts
// taken from the core catalogue.
#include <gtest/gtest.h>

#include "collections/screen/new_collection_controller.h"
#include "collections/screen/starter_catalogue_texts.h"
#include "l10n/locale.h"
#include "l10n/vellumo_core_localizations.h"
#include "store/new_collection_fixture.h"
#include "support/settle_events.h"

namespace vellumo::testing {
namespace {

// Loads the real English catalogue, so the titles expected below, such as "Reading list", depend
// on its wording.
StarterTexts englishStarterTexts() { return starterTextsOf(VellumoCoreLocalizations::load(Locale::parse("en"))); }

// Adds a controller and a record of its statuses to the store fixture. The controller works on the
// fixture's blank and starters objects, so it is made after the base SetUp and destroyed before
// the base TearDown.
class NewCollectionControllerTest : public NewCollectionStoreTest {
 protected:
  void SetUp() override {
    NewCollectionStoreTest::SetUp();
    controller = std::make_unique<NewCollectionController>(*blank, *starters);
    // Records each status as it is announced. Subscribing itself adds nothing: a successful run
    // leaves exactly creating and created.
    subscription = controller->subscribe([this](const NewCollectionState& s) { seen.push_back(s.status); });
  }
  void TearDown() override {
    // The listener goes first, so nothing can reach it while the controller is destroyed; the
    // store it uses goes last.
    subscription = {};
    controller.reset();
    NewCollectionStoreTest::TearDown();
  }
  // Waits until the holder has finished its creation, either way.
  void settle() {
    // Returns at once if nothing is being created, so it is only useful after an add that was
    // accepted. Such an add sets creating before it returns.
    ASSERT_TRUE(settleUntil([this] { return controller->state().status != NewCollectionStatus::creating; }));
  }
  std::size_t collections() { return collectionTitles().size(); }

  std::unique_ptr<NewCollectionController> controller;
  Subscription subscription;
  std::vector<NewCollectionStatus> seen;
};

// "Table" names the view and not the collection, whose title stays empty for the user to fill in.
TEST_F(NewCollectionControllerTest, ABlankCollectionIsUntitledWithOneNamedTableView) {
  insertPage(pageUid(1), "Home");
  controller->add(CreateBlankCollection{"Table", pageUid(1)});
  settle();
  const NewCollectionState& state = controller->state();
  ASSERT_EQ(state.status, NewCollectionStatus::created);
  ASSERT_TRUE(state.page);
  EXPECT_EQ(state.page->title, "");
  EXPECT_EQ(state.page->parentUid, pageUid(1));
  // The serial counts failures only, so a success leaves it at 0.
  EXPECT_EQ(state.outcomeSerial, 0);
  EXPECT_EQ(seen, (std::vector<NewCollectionStatus>{NewCollectionStatus::creating, NewCollectionStatus::created}));
  // Queries the database file rather than the controller's state, which shows that the view was
  // really written.
  const nlohmann::json views = cliQuery(file(), "SELECT name, type FROM views WHERE collection_uid = '" + state.page->uid + "'");
  EXPECT_EQ(views, nlohmann::json::parse(R"([{"name":"Table","type":"table"}])"));
}

TEST_F(NewCollectionControllerTest, ACreateWhileOneRunsOrAfterItSucceededDoesNothing) {
  controller->add(CreateStarterCollection{StarterKind::tasks, englishStarterTexts(), std::nullopt, std::nullopt});
  // The creation is still running when add returns; the two requests below depend on that to
  // arrive in the middle of it.
  ASSERT_EQ(controller->state().status, NewCollectionStatus::creating);
  controller->add(CreateStarterCollection{StarterKind::readings, englishStarterTexts(), std::nullopt, std::nullopt});
  controller->add(CreateBlankCollection{"Table", std::nullopt});
  settle();
  ASSERT_EQ(controller->state().status, NewCollectionStatus::created);
  EXPECT_EQ(controller->state().page->title, "Tasks");
  controller->add(CreateBlankCollection{"Table", std::nullopt});
  // settle() would return immediately here, since the status is already created. Running the
  // events gives a wrongly accepted request time to show.
  settleEvents();
  EXPECT_EQ(controller->state().status, NewCollectionStatus::created);
  EXPECT_EQ(collections(), 1u);
  // Two entries for four requests: the ignored ones are not announced either.
  EXPECT_EQ(seen, (std::vector<NewCollectionStatus>{NewCollectionStatus::creating, NewCollectionStatus::created}));
}

TEST_F(NewCollectionControllerTest, EachFailureIsCountedAndALaterCreateWorks) {
  insertCollection(pageUid(2), "Books");
  // No page 99 was inserted, so the parent does not exist. The next request fails for another
  // reason: its parent, page 2, is itself a collection.
  controller->add(CreateStarterCollection{StarterKind::meetings, englishStarterTexts(), pageUid(99), std::nullopt});
  settle();
  EXPECT_EQ(controller->state().status, NewCollectionStatus::failed);
  EXPECT_EQ(controller->state().outcomeSerial, 1);
  controller->add(CreateBlankCollection{"Table", pageUid(2)});
  settle();
  EXPECT_EQ(controller->state().status, NewCollectionStatus::failed);
  // The status reads failed both times; only the serial, now 2, tells the second failure from the
  // first.
  EXPECT_EQ(controller->state().outcomeSerial, 2);
  // Refused requests are no faults: nothing was logged.
  EXPECT_TRUE(log->entries().empty());

  // A failing write is logged once, by the unit of work.
  run([](SqlSession& s) {
    // Makes the insert of a view abort in the middle of a creation. A temporary trigger exists
    // only on its own connection, so it has to be set through the store's session.
    s.execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON views BEGIN SELECT RAISE(ABORT, 'refused'); END");
  });
  controller->add(CreateStarterCollection{StarterKind::readings, englishStarterTexts(), std::nullopt, std::nullopt});
  settle();
  EXPECT_EQ(controller->state().outcomeSerial, 3);
  EXPECT_EQ(log->entries().size(), 1u);
  // Only "Books" remains: the collection begun before its view was refused has been rolled back.
  EXPECT_EQ(collections(), 1u);

  run([](SqlSession& s) { s.execute("DROP TRIGGER refuse"); });
  controller->add(CreateStarterCollection{StarterKind::readings, englishStarterTexts(), std::nullopt, std::nullopt});
  settle();
  EXPECT_EQ(controller->state().status, NewCollectionStatus::created);
  EXPECT_EQ(controller->state().page->title, "Reading list");
  // Success after three failures neither raises the count nor resets it.
  EXPECT_EQ(controller->state().outcomeSerial, 3);
  EXPECT_EQ(collections(), 2u);
}

TEST_F(NewCollectionControllerTest, ProjectsFindAndLinkTheTasksCollectionOfAStarter) {
  insertCollection(pageUid(3), "Chores");  // no starter's
  EXPECT_EQ(awaitTask(starters->findTasksCollection()), std::nullopt);
  controller->add(CreateStarterCollection{StarterKind::tasks, englishStarterTexts(), std::nullopt, std::nullopt});
  settle();
  const Page tasks = *controller->state().page;
  const std::optional<Page> found = awaitTask(starters->findTasksCollection());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->uid, tasks.uid);

  // The fixture's controller has already created its collection and ignores further requests, so
  // the projects need a fresh one. settle() watches the fixture's controller, hence the separate
  // wait below.
  NewCollectionController projects(*blank, *starters);
  projects.add(CreateStarterCollection{StarterKind::projects, englishStarterTexts(), std::nullopt, tasks.uid});
  ASSERT_TRUE(settleUntil([&] { return projects.state().status == NewCollectionStatus::created; }));
  // Chores, Tasks and Projects. A fourth would mean that the projects had made their own tasks
  // collection instead of linking the given one.
  EXPECT_EQ(collections(), 3u);
  // The link also shows on the tasks side, as a relation property added to the existing
  // collection.
  EXPECT_EQ(scalar("SELECT name FROM properties WHERE collection_uid = '" + tasks.uid + "' AND type = 'relation'"),
            "Project");
  // A trashed tasks collection is not found.
  run([&](SqlSession& s) { s.execute("UPDATE pages SET trashed_at = 5 WHERE uid = ?", {tasks.uid}); });
  EXPECT_EQ(awaitTask(starters->findTasksCollection()), std::nullopt);
}

// Needs no database, so it is a plain test without the fixture.
TEST(StarterCatalogueTexts, NamesComeFromTheCoreCatalogueOfTheLanguage) {
  const StarterTexts english = englishStarterTexts();
  EXPECT_EQ(english.tasks, "Tasks");
  EXPECT_EQ(english.readings, "Reading list");
  EXPECT_EQ(english.tasksDueView, "Due today");
  EXPECT_EQ(english.templateHeading3, "Next steps");
  EXPECT_EQ(english.numbered("Tasks", 2), "Tasks 2");
  const StarterTexts german = starterTextsOf(VellumoCoreLocalizations::load(Locale::parse("de")));
  // Compared with the catalogue's own German word, so a new translation does not break the test;
  // the last check rules out a fall back to English.
  EXPECT_EQ(german.numbered(german.tasks, 3), german.tasks + " 3");
  EXPECT_NE(german.tasks, english.tasks);
}

}  // namespace
}  // namespace vellumo::testing
