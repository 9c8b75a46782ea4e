// The commands the shell binds itself, run through the workspace's actions
// on a real window: the quick search opens once and never while locked, and
// the technical log's folder goes to the file manager.
#include <QApplication>
#include <QTest>

#include "support/settle_events.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/tessary/palette/ui/ty_command_palette.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "l10n/locale.h"
#include "search/recent_searches.h"
#include "search/search_source.h"
#include "search/ui/search_palette_opener.h"
#include "shell/ui/workspace_command_bindings.h"
#include "support/fake_preference_store.h"
#include "support/temp_folder.h"
#include "workspace_fixture.h"

namespace vellumo {
namespace {

// A search source that completes at once with nothing, so the palette can open without stored
// pages.
class NoResults final : public SearchSource {
 public:
  QCoro::Task<SearchPage> page(QString, SearchFilters, int) override { co_return SearchPage{}; }
  QCoro::Task<std::vector<PageWithPath>> pagesWithPaths(std::vector<std::string>) override { co_return {}; }
  QCoro::Task<std::vector<PageWithPath>> recentlyVisited(int) override { co_return {}; }
};

// The workspace fixture with the real search palette behind it. The opener is declared after the
// source, the recent searches and the inherited clock and timers it is given, and opened counts
// how often it asks for a palette's dependencies.
struct BindingsTest : testing::WorkspaceFixture {
  QWidget mainWindow;
  NoResults source;
  testing::FakePreferenceStore preferences;
  RecentSearches recent{preferences};
  int opened = 0;
  SearchPaletteOpener opener{source, recent, clock, timers, [this](SearchController& controller) {
                               ++opened;
                               return SearchPaletteDeps{controller, recent,
                                                        SearchPaletteTexts::load(Locale{"en", ""}), {}, {}, {}, {}, {}};
                             }};
  testing::TempFolder temp;
  std::vector<QUrl> external;

  void SetUp() override {
    // The kit takes its time from pointers set through a static call. They lead into this fixture,
    // so TearDown must reset them before the members go away.
    kits::TyKitTime::install(&clock, &timers);
    kits::AppTheme::provide(&mainWindow,
                            kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
    mainWindow.resize(1200, 800);
    mainWindow.show();
    // The palette tests need a window that is really on screen; a failed wait ends the test here.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    // Puts the real search and technical log commands in place of the recording ones from the base
    // constructor. The lock is handed over as a function, so its value is asked for later and not
    // fixed at binding time.
    WorkspaceCommandBindings::bind(app, {.window = &mainWindow,
                                         .search = &opener,
                                         .locked = [this] { return locked; },
                                         .logsFolder = [this] { return temp.path() / "logs"; },
                                         .openExternal = [this](const QUrl& url) {
                                           external.push_back(url);
                                           return true;
                                         }});
  }
  void TearDown() override {
    // Closes a palette the test left open while its window, source and clock still exist; the
    // pending events are then worked off before the clock is taken away.
    if (kits::TyCommandPalette::isOpen()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    testing::settleEvents();
    kits::TyKitTime::install(nullptr, nullptr);
  }
};

TEST_F(BindingsTest, TheSearchCommandOpensOnePaletteAndNoneWhileLocked) {
  locked = true;
  actions().search();
  // Even a command built before the lock does nothing once it holds.
  locked = false;
  // Built while unlocked and run while locked, so the check has to happen when the command runs.
  const WorkspaceActions built = actions();
  locked = true;
  built.search();
  testing::settleEvents();
  EXPECT_EQ(opened, 0);
  EXPECT_FALSE(kits::TyCommandPalette::isOpen());

  locked = false;
  actions().search();
  // Called again before any events are processed, so the second request meets an opening that may
  // still be under way; the count must stay at one.
  actions().search();
  testing::settleEvents();
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(kits::TyCommandPalette::isOpen());
}

TEST_F(BindingsTest, TheTechnicalLogCommandHandsTheLogsFolderToTheFileManager) {
  actions().showTechnicalLog();
  // The binding only names this path and the test does not create it, so the folder is expected to
  // exist because the command made it.
  EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "logs"));
  ASSERT_EQ(external.size(), 1u);
  EXPECT_EQ(external[0], QUrl::fromLocalFile(QString::fromStdString((temp.path() / "logs").string())));
}

}  // namespace
}  // namespace vellumo
