// A gallery of the trash and archive panes and the page menu in the light
// and dark defaults, over a real database: a trash with groups of one and
// several pages, an empty archive and a full one, and the menu of a page in
// the tree. Written as PNGs (into $VELLUMO_GALLERY_DIR when set) for review;
// the test checks what the panes list.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/ui/ty_context_menu.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "support/manual_time.h"
#include "pages/menu/page_menu.h"
#include "pages/page_actions_fixture.h"
#include "pages/trash_actions.h"
#include "pages/ui/root_list_screens.h"
#include "store/pages/purge_trash.h"
#include "store/pages/collection_schema_purge.h"
#include "store/write/attachment_store.h"
#include "store/write/attachment_sweep.h"
#include "kits/tessary/ui/ty_menu_popup.h"

namespace vellumo {
namespace {

using kits::FwBrightness;
using kits::FwTheme;
using testing::awaitTask;

// Stages pages in a real database, moves them to the trash or archive through the fixture's
// actions, and builds the panes over list holders that read the result. A holder loads
// asynchronously, so each one is awaited before its pane is built and photographed. Both themes
// run over the same database, so what the light pass leaves behind is still there in the dark one.
// Rows are counted by widget key, and the page menu is drawn last under a hand-driven clock.
QString outDir() {
  static QTemporaryDir temp;
  const QString env = qEnvironmentVariable("VELLUMO_GALLERY_DIR");
  if (env.isEmpty()) return temp.path();
  QDir().mkpath(env);
  return env;
}

// A fixed number of passes lets queued layout, paint and posted events run, since handling one
// event may post another.
void settle() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

// Picks the wording for 0, 1 or more and puts the number in place of the three characters "{n}": 4
// with "Deleted {n} days ago" gives "Deleted 4 days ago". The last text must contain "{n}",
// because find would otherwise return npos and replace would throw.
std::string plural(int n, const char* none, const char* one, const char* many) {
  if (n == 0) return none;
  if (n == 1) return one;
  std::string text(many);
  return text.replace(text.find("{n}"), 3, std::to_string(n));
}

RootListTexts englishLists() {
  RootListTexts t;
  t.trash = {"Trash", kits::FwIcons::trashCan, "The Trash is empty.", "What you delete stays here for 30 days.",
             "On the page, ⋮ → Move to Trash."};
  t.archive = {"Archived", kits::FwIcons::archive, "No archived pages.",
               "Archive what you're done with but want to keep.", "On the page, ⋮ → Archive."};
  t.ages = {.deletedAgo = [](int n) { return plural(n, "Deleted today", "Deleted 1 day ago", "Deleted {n} days ago"); },
            .deletedYesterday = "Deleted yesterday",
            .removedIn = [](int n) { return plural(n, "removed today", "removed in 1 day", "removed in {n} days"); },
            .removedTomorrow = "removed tomorrow",
            .archivedAgo = [](int n) { return plural(n, "Archived today", "Archived 1 day ago", "Archived {n} days ago"); },
            .archivedYesterday = "Archived yesterday",
            .moreSubpages = [](int n) { return plural(n, "", "+1 subpage", "+{n} subpages"); }};
  t.titles = {"Pages", "Untitled"};
  t.emptyTrash = "Empty";
  t.restore = "Restore";
  t.open = "Open";
  t.deleteForever = "Delete forever";
  t.unarchive = "Unarchive";
  t.moveToTrash = "Move to Trash";
  return t;
}

// Stands in for the schema cleanup PurgeTrash asks for, and does nothing.
class NoSchemas final : public CollectionSchemaPurge {
 public:
  void purgeCollectionSchema(SqlSession&, const std::vector<std::string>&) const override {}
};

class NoFiles final : public AttachmentSweep {
 public:
  QCoro::Task<int> sweep() override { co_return 0; }
};

// The purge and the trash actions are built on the base fixture's database objects, so the base
// SetUp has to run first. Members are declared in dependency order, so destruction in reverse
// removes the trash actions before the purge they refer to.
class RootListGallery : public testing::PageActionsTest {
 protected:
  void SetUp() override {
    PageActionsTest::SetUp();
    attachments = std::make_unique<AttachmentStore>(*context);
    purge = std::make_unique<PurgeTrash>(*pages, *context, *attachments, *unitOfWork, clock, schemas,
                                         std::make_shared<NoFiles>());
    // Every confirmation is answered with no, so nothing that asks first can go ahead.
    trashActions = std::make_unique<TrashActions>(
        *purge, *reader, host, notices, [](ConfirmQuestion) -> QCoro::Task<bool> { co_return false; },
        TrashActionTexts{});
  }
  // Grabs the whole top-level window, not just the pane, so the themed background is in the
  // picture. The window stays shown afterwards. Name "trash" with theme "light" is saved as
  // pages-trash-light.png.
  QImage shoot(QWidget& pane, const char* theme, const char* name) {
    QWidget* window = pane.window();
    window->resize(760, 420);
    pane.resize(760, 420);
    window->show();
    settle();
    const QImage shot = window->grab().toImage();
    EXPECT_TRUE(shot.save(outDir() + QString("/pages-%1-%2.png").arg(name, theme)));
    return shot;
  }
  // Returns the object names of the rows, not their visible titles. Rows hidden within the pane
  // are left out, and the two prefixes keep other child widgets from being counted.
  QStringList rowTitles(QWidget& pane) {
    QStringList titles;
    // The kit's widgets carry no meta-object of their own: rows are known
    // by their keys.
    for (auto* row : pane.findChildren<QWidget*>()) {
      const QString key = row->objectName();
      if (row->isVisibleTo(&pane) && (key.startsWith("trash-group-") || key.startsWith("archive-root-"))) titles << key;
    }
    return titles;
  }

  std::unique_ptr<AttachmentStore> attachments;
  NoSchemas schemas;
  std::unique_ptr<PurgeTrash> purge;
  std::unique_ptr<TrashActions> trashActions;
};

TEST_F(RootListGallery, TrashArchiveAndPageMenuInBothThemes) {
  const Page plan = makePage("Quarterly plan");
  makePage("Budget", plan.uid);
  makePage("Hiring", plan.uid);
  // A title of spaces only, to bring a page without a usable name into the list.
  const Page blank = makePage("   ");
  const Page table = makeCollection("Reading list");
  awaitTask(trash->moveToTrash(plan.uid));
  // Moving the clock between the deletions gives the groups different ages: when the panes are
  // drawn, the plan was deleted four days ago and the other two one day ago.
  clock.advance(std::chrono::days(3));
  awaitTask(trash->moveToTrash(blank.uid));
  awaitTask(trash->moveToTrash(table.uid));
  clock.advance(std::chrono::days(1));
  const RootListTexts texts = englishLists();
  RootListContext lists{*actions, clock, texts, nullptr};

  for (const auto& [themeName, brightness, theme] :
       {std::tuple{"light", FwBrightness::light, &FwTheme::defaultLight()},
        std::tuple{"dark", FwBrightness::dark, &FwTheme::defaultDark()}}) {
    SCOPED_TRACE(themeName);
    const auto themed = [&](QWidget& pane) {
      kits::AppTheme::provide(&pane, kits::AppTheme::data(brightness, *theme));
      pane.setAutoFillBackground(true);
      QPalette palette = pane.palette();
      palette.setColor(QPalette::Window, theme->background.toQColor());
      pane.setPalette(palette);
    };
    TrashListHolder trashList(*db);
    // A missing value means the list has not been read yet, which is different from a list that
    // was read and is empty.
    waitUntil([&] { return trashList.state().groups.has_value(); });
    // Each pane is built inside a themed window, as in the program.
    QWidget trashWindow;
    themed(trashWindow);
    TrashScreen trashPane(trashList, *trashActions, lists, &trashWindow);
    shoot(trashPane, themeName, "trash");
    EXPECT_EQ(static_cast<std::size_t>(rowTitles(trashPane).size()), trashList.state().groups->size());
    // The plan with its two subpages makes one group, and the blank page and the collection one
    // each, so three in the light pass. The dark pass also finds the finished project trashed at
    // the end of the light one, hence a lower bound.
    EXPECT_GE(rowTitles(trashPane).size(), 3);

    ArchiveListHolder emptyArchive(*db);
    waitUntil([&] { return emptyArchive.state().groups.has_value(); });
    QWidget emptyWindow;
    themed(emptyWindow);
    ArchiveScreen emptyPane(emptyArchive, lists, &emptyWindow);
    shoot(emptyPane, themeName, "archive-empty");
    EXPECT_TRUE(rowTitles(emptyPane).isEmpty());

    const Page done = makePage(std::string("Finished project ") + themeName);
    makePage("Notes", done.uid);
    awaitTask(archive->archive(done.uid));
    ArchiveListHolder archiveList(*db);
    // Waits for a row and not just for a loaded list, because the check below takes the first row,
    // which an empty list does not have.
    waitUntil([&] { return archiveList.state().groups && !archiveList.state().groups->empty(); });
    QWidget archiveWindow;
    themed(archiveWindow);
    ArchiveScreen archivePane(archiveList, lists, &archiveWindow);
    shoot(archivePane, themeName, "archive");
    EXPECT_EQ(rowTitles(archivePane).first().toStdString(), "archive-root-" + done.uid);
    // Clears the archive again, because the next theme's pass starts by expecting an empty one.
    awaitTask(trash->moveToTrash(done.uid));

    // The page menu of a page in the tree, between two siblings.
    const Page page = makePage(std::string("Menu page ") + themeName);
    PageMenuHooks hooks;
    hooks.navigation = PageMenuHooks::Navigation{.open = [](const Page&) {},
                                                 .openInNewTab = [](const Page&) {},
                                                 .openBeside = [](const Page&) {},
                                                 .openInMap = [](const Page&) {},
                                                 .besideBlock = [](const Page&) {
                                                   // Answers that there is no room beside, so the menu
                                                   // is built with a reason against opening to the
                                                   // side.
                                                   return std::optional(OpenBesideBlock::noRoom);
                                                 }};
    hooks.moveTo = [](const Page&) {};
    const PageMenuTexts menuTexts{"Open", "Open in New Tab", "Open to the Side", "There's no room for another page",
                                  "Only beside a page or collection", "New Subpage", "New entry", "Pin", "Unpin",
                                  "Move to…", "Duplicate", "Copy link", "Save as template", "Info", "Open in Map",
                                  "Full width", "Table of contents", "Archive", "Unarchive", "Move to Trash",
                                  "Move Up", "Move Down"};
    QWidget window;
    themed(window);
    window.resize(360, 620);
    window.show();
    settle();
    // The kit's clock and timers are replaced for the whole process before the menu opens, so its
    // timers run only when the test advances them.
    testing::ManualTimerSource timers(clock);
    kits::TyKitTime::install(&clock, &timers);
    auto* popup = kits::TyContextMenu::show(
        &window,
        PageMenu::buildItems(*actions, hooks, menuTexts,
                             {&window, page, PageMenuOrigin::tree, {blank.uid, page.uid, plan.uid}, {}}),
        window.mapToGlobal(QPoint(12, 12)), [] {});
    ASSERT_NE(popup, nullptr);
    settle();
    // Runs the kit timers due within 300 ms without real waiting, and the events they cause are
    // handled before the picture is taken.
    timers.advance(std::chrono::milliseconds(300));
    settle();
    EXPECT_TRUE(window.grab().toImage().save(outDir() + QString("/pages-page-menu-%1.png").arg(themeName)));
    popup->close();
    settle();
    // The installed pointer refers to the local timer source, so it has to be withdrawn before
    // that goes out of scope at the end of this pass. The popup is closed first, while its timers
    // still exist.
    kits::TyKitTime::install(nullptr, nullptr);
  }
}

}  // namespace
}  // namespace vellumo
