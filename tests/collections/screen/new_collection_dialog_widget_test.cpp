// The new-collection dialog offscreen on a real database: the tiles and the
// place, a blank collection named by its first view, a starter inside the
// page or at the top level, the link question before projects, the locked
// controls while creating, and a notice for every failure.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "collections/screen/new_collection_controller.h"
#include "collections/screen/recording_notices.h"
#include "collections/screen/starter_catalogue_texts.h"
#include "collections/screen/ui/new_collection_dialog.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_form_controls.h"
#include "l10n/locale.h"
#include "l10n/vellumo_core_localizations.h"
#include "store/new_collection_fixture.h"
#include "support/settle_events.h"

namespace vellumo::testing {
namespace {

// The dialog takes its wording from outside, so the tests can compare with fixed texts. The
// starters' texts are given as a function and come from the real English catalogue.
NewCollectionDialogTexts dialogTexts() {
  NewCollectionDialogTexts t;
  t.title = "New collection", t.cancel = "Cancel", t.create = "Create collection";
  t.blank = "Blank", t.projects = "Projects and tasks", t.untitled = "Untitled", t.topLevel = "At the top level";
  t.inside = [](const QString& title) { return "Inside " + title; };
  t.linkTitle = [](const QString& title) { return "Link to your " + title + " collection?"; };
  t.linkConfirm = "Link", t.linkDecline = "Create another";
  t.failedTitle = "Couldn't create the collection", t.failedHint = "Try again.";
  t.firstViewName = "Table";
  t.starterTexts = [] { return starterTextsOf(VellumoCoreLocalizations::load(Locale::parse("en"))); };
  return t;
}

// Shows the dialog over a real window and store. The dialog may be deleted once it has closed, so
// it is held by a QPointer, and what a test needs afterwards is copied into created and
// closedWith.
class NewCollectionDialogTest : public NewCollectionStoreTest {
 protected:
  void SetUp() override {
    NewCollectionStoreTest::SetUp();
    window.resize(1200, 800);
    kits::AppTheme::provide(&window, kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    // The dialog's controller uses the store's objects, so it goes before the base TearDown.
    // Deleting a dialog that is already gone is harmless, as the pointer is then null.
    delete dialog.data();
    settleEvents();
    NewCollectionStoreTest::TearDown();
  }

  // Each dialog gets its own controller, since one that has created a collection accepts no more.
  // The reference returned is good only while the dialog exists; after a create that may close it,
  // go through the dialog member. created and closedWith keep their old values, so a test that
  // opens twice resets what it checks.
  NewCollectionDialog& open(std::optional<std::string> parentUid = std::nullopt,
                            std::optional<std::string> parentTitle = std::nullopt) {
    auto controller = std::make_shared<NewCollectionController>(*blank, *starters);
    dialog = new NewCollectionDialog(controller, dialogTexts(), std::move(parentUid), std::move(parentTitle), &notices);
    dialog->setOnCreated([this](const Page& page) { created = page; });
    kits::TyDialog::open(&window, dialog, [this](const QVariant& result) { closedWith = result; });
    settleEvents();
    return *dialog;
  }
  // Presses Create with the mouse and waits until the dialog has closed or
  // the creation failed.
  void pressCreate() {
    // The wait must test for a deleted dialog before it touches it. Busy is checked as well as the
    // status, because the dialog can be waiting for the link answer while its controller is still
    // idle. A dismissed question therefore ends the wait too, with nothing created.
    QTest::mouseClick(createButton(), Qt::LeftButton);
    ASSERT_TRUE(settleUntil([&] {
      return !dialog || (!dialog->busy() && dialog->controller().state().status != NewCollectionStatus::creating);
    }));
    settleEvents();
  }
  // Relies on the order of the action buttons: Cancel first, Create last.
  kits::TyButton* createButton() const { return dialog->actionButtons().back(); }
  kits::TyButton* cancelButton() const { return dialog->actionButtons().front(); }
  static bool enabled(const kits::TyInteractive* control) { return !control->states().disabled; }

  RecordingNotices notices;
  QWidget window;
  QPointer<NewCollectionDialog> dialog;
  std::optional<Page> created;
  // Stays invalid until the dialog closes with a result, which tells a creation from a cancel.
  QVariant closedWith;
};

TEST_F(NewCollectionDialogTest, ABlankCollectionAtTheTopLevelIsNamedByItsFirstView) {
  NewCollectionDialog& d = open();
  EXPECT_EQ(d.objectName(), "new-collection-dialog");
  // Five tiles, blank chosen; no place to choose without a parent.
  for (const char* name : {"blank", "tasks", "projects", "readings", "meetings"}) {
    EXPECT_NE(window.findChild<QWidget*>(QStringLiteral("new-collection-") + name), nullptr) << name;
  }
  EXPECT_TRUE(d.tile(NewCollectionChoice::blank)->chosen());
  EXPECT_EQ(window.findChild<QWidget*>("new-collection-place-inside"), nullptr);
  EXPECT_EQ(d.parentForCreate(), std::nullopt);

  // The untouched dialog is enough to create: blank is already chosen and no parent means the top
  // level.
  pressCreate();
  ASSERT_TRUE(created);
  EXPECT_EQ(created->title, "");
  EXPECT_EQ(created->parentUid, std::nullopt);
  EXPECT_TRUE(closedWith.isValid());
  EXPECT_EQ(cliQuery(file(), "SELECT name, type FROM views WHERE collection_uid = '" + created->uid + "'"),
            nlohmann::json::parse(R"([{"name":"Table","type":"table"}])"));
}

TEST_F(NewCollectionDialogTest, AStarterGoesInsideTheParentOrAtTheTopLevelAsChosen) {
  insertPage(pageUid(1), "Home");
  NewCollectionDialog& d = open(pageUid(1), "Home");
  ASSERT_NE(d.insideRow(), nullptr);
  EXPECT_EQ(d.insideRow()->label(), "Inside Home");
  // Given a parent, the dialog starts with the place inside it selected, so the first creation
  // lands under Home without a click on the row.
  EXPECT_TRUE(d.insideRow()->isSelected());
  QTest::mouseClick(d.tile(NewCollectionChoice::readings), Qt::LeftButton);
  EXPECT_TRUE(d.tile(NewCollectionChoice::readings)->chosen());
  EXPECT_FALSE(d.tile(NewCollectionChoice::blank)->chosen());
  pressCreate();
  ASSERT_TRUE(created);
  EXPECT_EQ(created->title, "Reading list");
  EXPECT_EQ(created->parentUid, pageUid(1));

  // Otherwise the check after the second creation could pass on the page from the first.
  created.reset();
  NewCollectionDialog& again = open(pageUid(1), "  ");
  // A title of spaces counts as empty, so the row uses the word for untitled.
  EXPECT_EQ(again.insideRow()->label(), "Inside Untitled");
  again.choose(NewCollectionChoice::meetings);
  QTest::mouseClick(again.rootRow(), Qt::LeftButton);
  EXPECT_TRUE(again.rootRow()->isSelected());
  EXPECT_FALSE(again.insideRow()->isSelected());
  pressCreate();
  ASSERT_TRUE(created);
  EXPECT_EQ(created->title, "Meetings");
  // The dialog was opened with a parent, yet the chosen top-level row wins over it.
  EXPECT_EQ(created->parentUid, std::nullopt);
}

TEST_F(NewCollectionDialogTest, ProjectsAskToLinkOnlyWhenATasksCollectionExists) {
  std::vector<QString> asked;
  std::optional<bool> answer;
  // Stands in for the question dialog: it notes the title it was asked about and answers at once.
  // An empty answer is a dismissal, false declines and true links. It reads answer by reference,
  // so each step sets the value before it presses Create.
  const auto ask = [&](QWidget*, QString title) -> QCoro::Task<std::optional<bool>> {
    asked.push_back(title);
    co_return answer;
  };
  // No tasks collection: created at once, with its own tasks.
  open().setAskLink(ask);
  dialog->choose(NewCollectionChoice::projects);
  pressCreate();
  EXPECT_TRUE(asked.empty());
  // One choice makes two collections here, as the projects bring their own tasks when there are
  // none to link.
  EXPECT_EQ(collectionTitles(), (std::vector<std::string>{"Projects", "Tasks"}));

  // Dismissed: nothing is created and the dialog stays open.
  created.reset();
  open().setAskLink(ask);
  dialog->choose(NewCollectionChoice::projects);
  pressCreate();
  EXPECT_EQ(asked, (std::vector<QString>{"Tasks"}));
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->busy());
  // Idle and not failed: a dismissed question never reaches the controller, so the same dialog can
  // ask again.
  EXPECT_EQ(dialog->controller().state().status, NewCollectionStatus::idle);
  EXPECT_EQ(collectionTitles().size(), 2u);

  // Declined: another tasks collection; accepted: the link to the first.
  answer = false;
  pressCreate();
  // The same dialog is pressed again, now with false. Both titles were taken, so the new pair is
  // numbered 2.
  EXPECT_EQ(collectionTitles(), (std::vector<std::string>{"Projects", "Projects 2", "Tasks", "Tasks 2"}));
  answer = true;
  open().setAskLink(ask);
  dialog->choose(NewCollectionChoice::projects);
  pressCreate();
  // Projects 3 has no Tasks 3 beside it, which shows that the link was used in place of a new
  // tasks collection.
  EXPECT_EQ(collectionTitles(),
            (std::vector<std::string>{"Projects", "Projects 2", "Projects 3", "Tasks", "Tasks 2"}));
  const std::string firstTasks = scalar("SELECT uid FROM pages WHERE title = 'Tasks'");
  // One relation comes from the Projects made together with this collection, the other from
  // Projects 3. Projects 2 belongs to Tasks 2 and adds none here.
  EXPECT_EQ(scalar("SELECT count(*) FROM properties WHERE collection_uid = '" + firstTasks + "' AND type = 'relation'"),
            "2");
}

TEST_F(NewCollectionDialogTest, TheLinkQuestionNamesTheTasksCollectionAndItsButtonsAnswer) {
  // Created straight through the store, so the dialog finds a tasks collection that it did not
  // make.
  awaitTask(starters->create(StarterKind::tasks, std::nullopt, std::nullopt, dialogTexts().starterTexts()));
  open().choose(NewCollectionChoice::projects);
  // pressCreate() cannot be used: it waits until the dialog is no longer busy, and the open
  // question keeps it busy. No ask function is set either, so the real question appears.
  QTest::mouseClick(createButton(), Qt::LeftButton);
  kits::TyDialog* question = nullptr;
  ASSERT_TRUE(settleUntil([&] {
    question = dynamic_cast<kits::TyDialog*>(window.findChild<QWidget*>("new-collection-link-dialog"));
    return question != nullptr;
  }));
  EXPECT_TRUE(dialog->busy());
  // A second Create while the question is open does nothing.
  dialog->create();
  const std::vector<kits::TyButton*> buttons = question->actionButtons();
  // The order matters for the click below: declining comes first, linking second.
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0]->label(), "Create another");
  EXPECT_EQ(buttons[1]->label(), "Link");
  QTest::mouseClick(buttons[1], Qt::LeftButton);
  ASSERT_TRUE(settleUntil([&] { return created.has_value(); }));
  // A single Projects shows that the second create() was ignored, and the missing "Tasks 2" that
  // Link was taken as yes.
  EXPECT_EQ(collectionTitles(), (std::vector<std::string>{"Projects", "Tasks"}));
}

TEST_F(NewCollectionDialogTest, WhileCreatingOnlyCancelStaysEnabledAndEachFailureIsTold) {
  insertPage(pageUid(1), "Home");
  NewCollectionDialog& d = open(pageUid(1), "Home");
  run([](SqlSession& s) {
    // Refuses the insert of a view, so a creation starts normally and fails on its way. It stays
    // in force for both failing attempts and is dropped before the last.
    s.execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON views BEGIN SELECT RAISE(ABORT, 'refused'); END");
  });
  d.choose(NewCollectionChoice::tasks);
  // Called directly and checked without running events, so the locked controls are seen while the
  // creation is still under way.
  d.create();
  ASSERT_EQ(d.controller().state().status, NewCollectionStatus::creating);
  EXPECT_FALSE(enabled(createButton()));
  EXPECT_TRUE(enabled(cancelButton()));
  EXPECT_FALSE(enabled(d.tile(NewCollectionChoice::blank)));
  EXPECT_FALSE(enabled(d.insideRow()));
  EXPECT_FALSE(enabled(d.rootRow()));
  ASSERT_TRUE(settleUntil([&] { return d.controller().state().status == NewCollectionStatus::failed; }));
  settleEvents();
  // The dialog stays open on failure and tells it through a notice, whose text joins the failure
  // title and the hint.
  ASSERT_EQ(notices.pushed.size(), 1u);
  EXPECT_EQ(notices.pushed[0].text, "Couldn't create the collection. Try again.");
  EXPECT_EQ(notices.pushed[0].kind, NoticeKind::error);
  // Unlocked, with the choice kept.
  EXPECT_TRUE(enabled(createButton()));
  EXPECT_TRUE(enabled(d.tile(NewCollectionChoice::blank)));
  EXPECT_TRUE(d.tile(NewCollectionChoice::tasks)->chosen());
  pressCreate();
  // The second failure ends in the same status as the first, so a notice sent only on a new status
  // would be missed here.
  EXPECT_EQ(notices.pushed.size(), 2u);
  // Nothing is left of either attempt, so a retry starts with the plain title "Tasks" and no
  // number.
  EXPECT_TRUE(collectionTitles().empty());
  ASSERT_TRUE(dialog);

  run([](SqlSession& s) { s.execute("DROP TRIGGER refuse"); });
  // The same dialog and controller succeed once the trigger is gone, with the tile chosen before
  // the failures.
  pressCreate();
  ASSERT_TRUE(created);
  EXPECT_EQ(created->title, "Tasks");
}

TEST_F(NewCollectionDialogTest, CancelClosesWithoutCreating) {
  open();
  QTest::mouseClick(cancelButton(), Qt::LeftButton);
  // A closed route is hidden at once and deleted later.
  ASSERT_TRUE(settleUntil([&] { return !dialog || dialog->isHidden(); }));
  // An invalid result is how the opener learns of a cancel; a creation closes with a valid one.
  EXPECT_FALSE(closedWith.isValid());
  EXPECT_FALSE(created);
  EXPECT_TRUE(collectionTitles().empty());
}

}  // namespace
}  // namespace vellumo::testing
