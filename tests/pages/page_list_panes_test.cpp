// The full-pane page lists, the move dialog and the page actions' two
// small dialogs over a real database and a real window: what each list
// shows for its holder, where the pane's toolbar goes, the dialog's search
// and browse, and which answers the dialogs give. The lists and the dialog
// are also drawn in both themes and written as PNGs, into
// VELLUMO_GALLERY_DIR when it is set, for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "kits/fenwyk/app_theme.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/tree/ui/ty_tree_view.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_header_bar.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_menu_popup.h"
#include "kits/tessary/ui/ty_list_row.h"
#include "kits/tessary/ui/ty_text_field.h"
#include "l10n/localization_scope.h"
#include "pages/move/ui/move_to_dialog.h"
#include "pages/page_actions_fixture.h"
#include "pages/ui/page_dialogs.h"
#include "pages/ui/page_list_panes.h"
#include "search/search_pages.h"
#include "search/search_repository.h"
#include "store/page_fakes.h"
#include "store/pages/move_destinations.h"
#include "store/pages/purge_trash.h"
#include "store/write/attachment_store.h"
#include "store/write/attachment_sweep.h"
#include "support/fake_preference_store.h"
#include "support/manual_time.h"
#include "support/find_widget.h"
#include "support/settle_events.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Puts real widgets into one fixture window, drives them with synthetic mouse and key events, and
// compares what they show and answer with literal expectations. The panes get their collaborators
// from deps() and their header controls from toolbar(); the move dialog gets its controller from
// moveController(). A dialog test starts a coroutine that stores the answer in a local optional,
// finds the open dialog through the window's overlay host and then acts on it. The kit runs on
// manual time, so settle() must be called to move its timers on, while waitUntil() waits for a
// condition to come true.
class NoAttachmentFiles final : public AttachmentSweep {
 public:
  // Completes without suspending and reports 0, so the PurgeTrash that deps() builds has a sweep
  // to call and that sweep touches no files.
  QCoro::Task<int> sweep() override { co_return 0; }
};

// Where the pictures go: VELLUMO_GALLERY_DIR for review, else a folder
// that goes away with the program.
QString galleryDir() {
  // Static, so the pictures of one run share a folder; a plain local would delete its folder on
  // return and leave the caller a path to nothing. A variable that is set but empty counts as
  // unset.
  static QTemporaryDir temp;
  const QString env = qEnvironmentVariable("VELLUMO_GALLERY_DIR");
  return env.isEmpty() ? temp.path() : env;
}

// The visible descendants of `root` whose key starts with `prefix`.
std::vector<QWidget*> keyed(const QWidget& root, const QString& prefix) {
  std::vector<QWidget*> found;
  for (QWidget* child : root.findChildren<QWidget*>()) {
    // isVisibleTo() asks whether the child would show if `root` were shown, so the answer doesn't
    // depend on the state of `root` itself, only on what is hidden between the two.
    if (child->objectName().startsWith(prefix) && child->isVisibleTo(&root)) found.push_back(child);
  }
  return found;
}

// The move dialog's painted rows whose key starts with `prefix`.
std::vector<MoveListRow> listed(const kits::TyDialog* dialog, const QString& prefix) {
  std::vector<MoveListRow> found;
  const auto* view = dynamic_cast<const MoveToDialogView*>(dialog);
  // A null dialog, a dialog of another type and a hidden list all give no rows. That lets a test
  // poll listed(shownDialog(), ...) before the dialog is open.
  if (view == nullptr || !view->list()->isVisibleTo(view)) return found;
  for (const MoveListRow& row : view->rows()) {
    if (row.key.startsWith(prefix)) found.push_back(row);
  }
  return found;
}

// Clicks row `index` of the dialog's list where a person would.
void clickListed(MoveToDialogView& dialog, int index) {
  kits::TyTreeView* list = dialog.list();
  // The rows are painted by the list and are not widgets of their own, so the click goes to the
  // list at the middle of the row's box.
  QTest::mouseClick(list, Qt::LeftButton, {}, list->rowBox(index).center().toPoint());
}

// Matches the whole key, unlike keyed(). It goes on past hidden widgets, so a hidden one with the
// same key doesn't mask a visible one.
bool showsKey(const QWidget& root, const QString& key) {
  for (QWidget* child : root.findChildren<QWidget*>(key)) {
    if (child->isVisibleTo(&root)) return true;
  }
  return false;
}

// A toolbar control as the workspace makes them.
QWidget* marker(const char* key, kits::FwIcons icon, QWidget* parent) {
  auto* view = new kits::TyIconButton(icon, key, parent);
  // The object name is what the header checks look up and compare, so it has to be the key itself.
  view->setObjectName(key);
  return view;
}

// Adds to the page actions fixture the window, the manual timers and the stores that the panes and
// dialogs use. `search` works on `repository` and is declared after it, so it is destroyed first;
// keep that order.
class PageListPanesTest : public testing::PageActionsTest {
 protected:
  void SetUp() override {
    PageActionsTest::SetUp();
    // Manual time goes in before the window is shown and before a test builds any pane, so kit
    // timers started later wait for timers.advance() rather than real time.
    kits::TyKitTime::install(&clock, &timers);
    theme(kits::FwBrightness::light);
    LocalizationScope::install(&window, Locale::parse("en"), std::nullopt, false);
    window.resize(760, 560);
    window.show();
    attachments = std::make_unique<AttachmentStore>(*context);
    mover = std::make_unique<MovePage>(*pages, *unitOfWork);
    destinations = std::make_unique<MoveDestinations>(*db);
    repository = std::make_unique<SearchRepository>(*context);
    search = std::make_unique<SearchPages>(*repository);
  }
  void TearDown() override {
    // The kit was given the addresses of `clock` and `timers`, which end with this fixture.
    // Clearing them here keeps the kit from holding pointers into a destroyed test.
    kits::TyKitTime::install(nullptr, nullptr);
    PageActionsTest::TearDown();
  }
  // Sets the kit theme and a palette background of the same brightness, so the parts of a picture
  // that no widget covers match the rest. It may be called again on the same window, as the
  // picture test does for each theme.
  void theme(kits::FwBrightness brightness) {
    const kits::FwTheme& colours =
        brightness == kits::FwBrightness::light ? kits::FwTheme::defaultLight() : kits::FwTheme::defaultDark();
    kits::AppTheme::provide(&window, kits::AppTheme::data(brightness, colours));
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, colours.background.toQColor());
    window.setPalette(palette);
  }
  // The callbacks capture the fixture, so a pane made from these must not use them once the test
  // is over. Opening a page only records its uid in `openedUids`, which the list test reads after
  // a click.
  PageListPaneDeps deps() {
    return {.database = *db,
            .actions = *actions,
            .clock = clock,
            .host = host,
            .openPage = [this](const Page& page) { openedUids.push_back(page.uid); },
            .menuHooks = {},
            .purgeTrash = [this] {
              // Each call builds a new PurgeTrash over the same stores, with the file sweep
              // replaced by one that does nothing.
              return std::make_shared<PurgeTrash>(*pages, *context, *attachments, *unitOfWork, clock, schemas,
                                                  std::make_shared<NoAttachmentFiles>());
            }};
  }
  // Hands out factories rather than widgets: each header makes its own pair of markers and, as
  // their parent, deletes them with itself. One toolbar value therefore can't share a widget
  // between two panes.
  PaneToolbar toolbar() {
    return {.leading = [](QWidget* header) {
              return std::vector<QWidget*>{marker("toolbar-lead", kits::FwIcons::panelLeftClose, header)};
            },
            .trailing = [](QWidget* header) {
              return std::vector<QWidget*>{marker("toolbar-trail", kits::FwIcons::panelRight, header)};
            }};
  }
  // The first round of events lets pending work start its timers, the 400 ms of manual time let
  // those run out, and the second round handles what the timers set off.
  void settle() {
    testing::settleEvents();
    timers.advance(std::chrono::milliseconds(400));
    testing::settleEvents();
  }
  void shoot(QWidget& widget, const QString& name) {
    // The folder named by the variable may not exist yet, and save() would then fail.
    QDir().mkpath(galleryDir());
    settle();
    EXPECT_TRUE(widget.grab().save(galleryDir() + "/" + name + ".png"));
  }
  // Each call gives a fresh controller, but they share `prefs`, so a destination remembered by one
  // dialog can be read from the fixture after it has closed.
  std::shared_ptr<MovePageController> moveController() {
    return std::make_shared<MovePageController>(*destinations, prefs, [this](QString text, SearchFilters filters) {
      return search->call(std::move(text), filters);
    });
  }
  // Gives null when no route is open or the current one isn't a dialog, so callers either poll
  // through listed() or assert before they use it.
  kits::TyDialog* shownDialog() {
    return dynamic_cast<kits::TyDialog*>(kits::OverlayHost::of(&window)->currentRoute());
  }

  testing::ManualTimerSource timers{clock};
  QWidget window;
  testing::RecordingSchemaPurge schemas;
  std::unique_ptr<AttachmentStore> attachments;
  std::unique_ptr<MovePage> mover;
  std::unique_ptr<MoveDestinations> destinations;
  std::unique_ptr<SearchRepository> repository;
  std::unique_ptr<SearchPages> search;
  testing::FakePreferenceStore prefs;
  std::vector<std::string> openedUids;
};

// One of the lists: how it is built, what puts a page into it, and its keys.
struct ListCase {
  const char* name;
  PaneContent* (*make)(const PageListPaneDeps&, const PaneToolbar&, QWidget*);
  // A std::function, unlike the plain pointer in `make`, because the steps capture the fixture to
  // reach its actions and clock.
  std::function<void(const Page&)> enter;
  const char* rowPrefix;
  const char* emptyKey;
  const char* title;
  const char* subtitle;
  std::vector<const char*> ownTrailing;  // the screen's header buttons once it lists a row
};

// Each pane is built while its list is empty and stays open while a page enters, so a row can only
// appear if the pane follows the change. Pages of earlier cases stay in the database; they don't
// disturb later ones because each case fills a different list.
TEST_F(PageListPanesTest, EachListShowsItsHolderRowsOrItsEmptyStateWithTheToolbarAtTheHeaderEnds) {
  const std::vector<ListCase> cases = {
      {"trash", makeTrashPane, [this](const Page& p) { awaitTask(trash->moveToTrash(p.uid)); },
       "trash-group-", "trash-empty", "Trash", "Deleted today · removed in 30 days · +1 subpage", {"trash-empty-trash"}},
      {"archive", makeArchivePane,
       [this](const Page& p) { awaitTask(archive->archive(p.uid)); }, "archive-root-",
       "archive-empty", "Archived", "Archived today · +1 subpage", {}},
      {"recent", makeRecentPane,
       [this](const Page& p) {
         // 300000 ms before the fixture's clock is five minutes, which gives the expected "5 min
         // ago".
         sql("INSERT INTO page_visits (page_uid, opened_at) VALUES (?, ?)", {p.uid, clock.nowMs() - 300000});
       },
       "recent-row-", "recent-empty", "Recent pages", "5 min ago", {}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    PaneContent* pane = c.make(deps(), toolbar(), &window);
    pane->resize(window.size());
    pane->show();
    // The empty state is awaited rather than checked at once, since the pane may still be reading
    // its rows after show().
    waitUntil([&] { return showsKey(*pane, c.emptyKey); });
    EXPECT_TRUE(keyed(*pane, c.rowPrefix).empty());
    const auto* header = testing::findWidget<kits::TyHeaderBar>(pane);
    ASSERT_NE(header, nullptr);
    // The marker must be a direct child of the header, because the order check below looks at
    // direct children only.
    EXPECT_EQ(header->findChild<QWidget*>("toolbar-lead")->parentWidget(), header);

    const Page page = makePage(std::string("Listed ") + c.name);
    // The child supplies the "+1 subpage" in the trash and archive subtitles. It must not become a
    // row of its own, which the check for exactly one row proves.
    makePage("Below", page.uid);
    c.enter(page);
    waitUntil([&] { return !keyed(*pane, c.rowPrefix).empty(); });
    EXPECT_FALSE(showsKey(*pane, c.emptyKey));
    const std::vector<QWidget*> rows = keyed(*pane, c.rowPrefix);
    ASSERT_EQ(rows.size(), 1u);
    // The key ends in the page's uid, so this shows that the row stands for the page itself and
    // not for its child.
    EXPECT_EQ(rows[0]->objectName().toStdString(), c.rowPrefix + page.uid);
    const auto* row = static_cast<kits::TyListRow*>(rows[0]);
    EXPECT_EQ(row->title().toStdString(), page.title);
    EXPECT_EQ(row->subtitle().toStdString(), c.subtitle);
    QTest::mouseClick(rows[0], Qt::LeftButton, {}, QPoint(40, rows[0]->height() / 2));
    // `openedUids` grows from case to case, so only its last element belongs to this click.
    EXPECT_EQ(openedUids.back(), page.uid);
    if (std::string(c.name) == "recent") {
      // The page menu keeps its groups apart with dividers.
      QTest::mouseClick(rows[0], Qt::RightButton, {}, QPoint(40, rows[0]->height() / 2));
      settle();
      kits::TyMenuPopup* menu = nullptr;
      for (QWidget* w : QApplication::allWidgets()) {
        // The popup is sought among all widgets of the application, as it need not be a child of
        // the pane. Closed menus may still exist, so they are passed over.
        if (auto* m = dynamic_cast<kits::TyMenuPopup*>(w); m && !m->isClosed()) menu = m;
      }
      ASSERT_NE(menu, nullptr);
      int dividers = 0;
      for (int i = 0; i < menu->rowCount(); ++i) dividers += menu->row(i)->isDivider() ? 1 : 0;
      EXPECT_GT(dividers, 0);
      menu->closeMenu();
    }

    // The header: the toolbar's leading control first, then the title, the
    // screen's own buttons, and the toolbar's trailing control last.
    settle();
    // Sorting pairs of x and name gives the controls from left to right, whatever order they were
    // created in. Children without a name are left out; the title is checked by its text further
    // down.
    std::vector<std::pair<int, QString>> order;
    for (QWidget* child : header->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isVisible() && !child->objectName().isEmpty()) order.emplace_back(child->x(), child->objectName());
    }
    std::sort(order.begin(), order.end());
    std::vector<std::string> names;
    for (const auto& [x, name] : order) names.push_back(name.toStdString());
    // For the trash this becomes toolbar-lead, trash-empty-trash, toolbar-trail; the archive and
    // recent lists have no buttons of their own and keep just the two markers.
    std::vector<std::string> expected{"toolbar-lead"};
    for (const char* own : c.ownTrailing) expected.push_back(own);
    expected.push_back("toolbar-trail");
    EXPECT_EQ(names, expected);
    const auto* heading = dynamic_cast<const kits::TyHeadingLabel*>(header->titleView());
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text().toStdString(), c.title);
    // The panes share one window and one size, so this one has to go before the next case puts its
    // own there.
    delete pane;
  }
}

// The tree is Projects › Garden plan › Seeds, with Moving and Weekly review beside Projects. The
// steps depend on each other: search, no hits, search again, open the hit, then move there.
TEST_F(PageListPanesTest, TheMoveDialogSearchesTitlesBrowsesIntoAHitAndHandsBackTheLevel) {
  const Page moving = makePage("Moving");
  const Page projects = makePage("Projects");
  const Page garden = makePage("Garden plan", projects.uid);
  makePage("Seeds", garden.uid);
  makePage("Weekly review");
  // The outer optional says that the dialog has finished, the inner one whether it gave a
  // destination. With a single optional, a cancelled dialog would look like one still open.
  std::optional<std::optional<MoveResult>> answer;
  // Named, so that its captures outlive the coroutine, which reads them
  // after it resumes (a temporary lambda is gone by then).
  auto ask = [&]() -> QCoro::Task<void> {
    auto shown = MoveToDialog::show(&window, moving, [this] { return moveController(); });
    answer = co_await std::move(shown);
  };
  // The task starts at once and runs to its co_await, so the dialog is opening when this returns
  // and the test can go on to drive it.
  auto asking = ask();
  waitUntil([&] { return !listed(shownDialog(), "move-row-").empty(); });
  // The cast needs no check: listed() returns rows only for a MoveToDialogView, and the wait above
  // has just seen some.
  auto* dialog = static_cast<MoveToDialogView*>(shownDialog());
  EXPECT_EQ(listed(dialog, "move-row-").size(), 3u);  // the top level
  EXPECT_FALSE(dialog->moveButton()->isEnabled());  // the page is already here
  EXPECT_TRUE(dialog->reasonRow()->isVisibleTo(dialog));
  EXPECT_FALSE(dialog->upButton()->isEnabled());

  QTest::keyClicks(dialog->searchField()->editor(), "gard");
  waitUntil([&] { return !listed(dialog, "move-result-").empty(); });
  const std::vector<MoveListRow> hits = listed(dialog, "move-result-");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].key.toStdString(), "move-result-" + garden.uid);
  // The path runs from the root to the hit's parent and leaves out the hit's own title.
  EXPECT_EQ(hits[0].subtitle, "Pages › Projects");
  EXPECT_EQ(dialog->list()->rowLabel(0), "Garden plan");
  // While hits are shown no level is open, so there is nothing to go up from, no reason to explain
  // and nothing to move into.
  EXPECT_FALSE(dialog->upButton()->isVisibleTo(dialog));
  EXPECT_FALSE(dialog->reasonRow()->isVisibleTo(dialog));
  EXPECT_FALSE(dialog->moveButton()->isEnabled());

  // keyClicks() adds to what is there, so the field now reads "gardzzz", which no title contains.
  QTest::keyClicks(dialog->searchField()->editor(), "zzz");
  waitUntil([&] { return showsKey(*dialog, "move-no-results"); });

  // Without clearing, the next search would be for "gardzzzgarden".
  dialog->searchField()->editor()->clear();
  QTest::keyClicks(dialog->searchField()->editor(), "garden");
  waitUntil([&] { return !listed(dialog, "move-result-").empty(); });
  clickListed(*dialog, 0);
  // Choosing a hit opens it as a level instead of closing the dialog, so the test waits for the
  // controller's destination and not for an answer.
  waitUntil([&] { return dialog->controller().state().destination.has_value(); });
  settle();
  EXPECT_TRUE(dialog->searchField()->text().isEmpty());
  EXPECT_EQ(dialog->controller().state().destination->uid, garden.uid);
  EXPECT_EQ(listed(dialog, "move-row-").size(), 1u);  // "Seeds"
  // Seeds has no subpages, so its row offers no way further down.
  EXPECT_FALSE(listed(dialog, "move-row-")[0].chevron);
  EXPECT_TRUE(dialog->upButton()->isEnabled());
  ASSERT_TRUE(dialog->moveButton()->isEnabled());
  QTest::mouseClick(dialog->moveButton(), Qt::LeftButton);
  waitUntil([&] { return answer.has_value(); });
  EXPECT_EQ(*answer, std::optional(MoveResult{garden.uid}));
  // Confirming a move also stores the destination's uid in the preferences.
  EXPECT_EQ(prefs.values[MovePageController::kLastDestinationKey], garden.uid);
}

// The ways a test can end a dialog. In the text prompt's table, `confirm` on a row that doesn't
// press the button merely means "not outside".
enum class Answer { confirm, cancel, escape, outside, closeButton };

// The confirm and cancel positions, 0 and 1, fit the leave question. The text prompt has them the
// other way round, so its test uses this helper only for the click outside.
void answerDialog(kits::TyDialog& dialog, Answer how) {
  switch (how) {
    case Answer::confirm: QTest::mouseClick(dialog.actionButtons()[0], Qt::LeftButton); break;
    case Answer::cancel: QTest::mouseClick(dialog.actionButtons()[1], Qt::LeftButton); break;
    case Answer::escape: QTest::keyClick(&dialog, Qt::Key_Escape); break;
    // The click goes to the dialog widget itself, near its top left corner, where it counts as
    // outside.
    case Answer::outside: QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(3, 3)); break;
    case Answer::closeButton: QTest::mouseClick(dialog.closeButton(), Qt::LeftButton); break;
  }
}

TEST_F(PageListPanesTest, TheLeaveQuestionAnswersTrueOnlyForLeaving) {
  // The first button is "Leave Without Saving", the second "Keep Editing".
  const std::vector<std::pair<Answer, bool>> cases = {{Answer::confirm, true},      {Answer::cancel, false},
                                                      {Answer::escape, false},      {Answer::outside, false},
                                                      {Answer::closeButton, false}};
  for (const auto& [how, expected] : cases) {
    SCOPED_TRACE(int(how));
    // Starts empty in each round, so a dialog that never finishes fails the comparison instead of
    // passing as false.
    std::optional<bool> answer;
    auto ask = [&]() -> QCoro::Task<void> {
      auto shown = ConfirmDialog::show(&window);
      answer = co_await std::move(shown);
    };
    auto asking = ask();
    settle();
    kits::TyDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->actionButtons().size(), 2u);
    EXPECT_EQ(dialog->actionButtons()[0]->label(), "Leave Without Saving");
    answerDialog(*dialog, how);
    settle();
    EXPECT_EQ(answer, std::optional(expected));
  }
}

// Each round replaces the text "Old" and ends the prompt in one way. Blank text and a dismissed
// prompt both give nullopt, so the table also checks whether the confirm button was enabled, which
// tells them apart.
TEST_F(PageListPanesTest, TheTextPromptGivesTheTrimmedTextOnlyWhenConfirmedWithSome) {
  struct Case {
    const char* name;
    const char* typed;
    bool press;  // confirm with the button, else close as below
    // Read only when `press` is false: `outside` clicks beside the prompt, and anything else
    // presses its cancel button.
    Answer close;
    std::optional<QString> expected;
    bool confirmEnabled;
  };
  const std::vector<Case> cases = {
      {"confirmed", "  Urgent  ", true, Answer::confirm, QString("Urgent"), true},
      {"blank text", "   ", true, Answer::confirm, std::nullopt, false},
      {"cancelled", "Urgent", false, Answer::confirm, std::nullopt, true},
      {"dismissed outside", "Urgent", false, Answer::outside, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::optional<QString>> answer;
    auto ask = [&]() -> QCoro::Task<void> {
      auto shown = TextPrompt::show(&window, "Rename", "Option name", "Rename option", "Old");
      answer = co_await std::move(shown);
    };
    auto asking = ask();
    settle();
    kits::TyDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    auto* field = dialog->findChild<QWidget*>(TextPrompt::kFieldKey);
    ASSERT_NE(field, nullptr);
    QLineEdit* editor = static_cast<kits::TyTextField*>(field)->editor();
    EXPECT_EQ(editor->text(), "Old");
    // Position 3 is the end of "Old", so typing continues the present name.
    EXPECT_EQ(editor->cursorPosition(), 3);
    editor->clear();
    QTest::keyClicks(editor, c.typed);
    kits::TyButton* confirm = dialog->actionButtons()[1];
    EXPECT_EQ(confirm->isEnabled(), c.confirmEnabled);
    if (c.press) {
      QTest::mouseClick(confirm, Qt::LeftButton);
      // The press on the disabled button leaves the prompt open, so the cancel button closes it;
      // otherwise the round would have no answer and the prompt would stay up for the next.
      if (!c.confirmEnabled) QTest::mouseClick(dialog->actionButtons()[0], Qt::LeftButton);
    } else if (c.close == Answer::outside) {
      answerDialog(*dialog, Answer::outside);
    } else {
      QTest::mouseClick(dialog->actionButtons()[0], Qt::LeftButton);
    }
    settle();
    // Checks that the prompt has finished at all before the inner optional is read, since that one
    // is empty for a dismissed prompt too.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, c.expected);
  }
}

// The lists and the move dialog as a person sees them, in both themes:
// each shows its rows (or its empty state) and is written as a picture.
TEST_F(PageListPanesTest, ListsAndTheMoveDialogShowTheirRowsInBothThemes) {
  for (const auto& [name, brightness] :
       {std::pair{"light", kits::FwBrightness::light}, std::pair{"dark", kits::FwBrightness::dark}}) {
    theme(brightness);
    PaneContent* pane = makeTrashPane(deps(), toolbar(), &window);
    pane->resize(window.size());
    pane->show();
    waitUntil([&] { return showsKey(*pane, "trash-empty"); });
    shoot(window, QString("pages3-trash-empty-%1").arg(name));
    delete pane;
  }
  const Page plan = makePage("Quarterly plan");
  makePage("Budget", plan.uid);
  makePage("Hiring", plan.uid);
  const Page reading = makeCollection("Reading list");
  const Page garden = make({.kind = PageKind::page, .title = "Garden", .icon = "emoji:🌱"});
  const Page done = makePage("Finished project");
  makePage("Notes", done.uid);
  // A page without a title, so that the pictures also show how such a row reads.
  const Page blank = makePage("");
  for (const Page& page : {plan, reading, garden, blank}) {
    // One hour before the clock as it stands here. The clock moves on two days below, so the
    // recent list is drawn with visits that are two days and an hour old.
    sql("INSERT INTO page_visits (page_uid, opened_at) VALUES (?, ?)", {page.uid, clock.nowMs() - 3600000});
  }
  awaitTask(trash->moveToTrash(blank.uid));
  awaitTask(archive->archive(done.uid));
  // Sets the two trashed pages two days apart, so the trash picture holds rows of different ages.
  clock.advance(std::chrono::days(2));
  awaitTask(trash->moveToTrash(plan.uid));
  for (const auto& [name, brightness] :
       {std::pair{"light", kits::FwBrightness::light}, std::pair{"dark", kits::FwBrightness::dark}}) {
    theme(brightness);
    for (const auto& [list, make] : {std::pair{"trash", &makeTrashPane}, std::pair{"archive", &makeArchivePane},
                                     std::pair{"recent", &makeRecentPane}}) {
      PaneContent* pane = make(deps(), toolbar(), &window);
      pane->resize(window.size());
      pane->show();
      // One condition serves all three lists: just one pane exists at a time, so only its own
      // prefix can match.
      waitUntil([&] { return !keyed(*pane, "trash-group-").empty() || !keyed(*pane, "archive-root-").empty() ||
                             !keyed(*pane, "recent-row-").empty(); });
      shoot(window, QString("pages3-%1-%2").arg(list, name));
      delete pane;
    }
    auto asking = MoveToDialog::show(&window, garden, [this] { return moveController(); });
    waitUntil([&] { return !listed(shownDialog(), "move-row-").empty(); });
    shoot(window, QString("pages3-move-%1").arg(name));
    // Ends the dialog without a choice, and the settle() after it lets the dialog go before the
    // next theme opens its own.
    shownDialog()->closeWithoutResult();
    settle();
  }
}

}  // namespace
}  // namespace vellumo
