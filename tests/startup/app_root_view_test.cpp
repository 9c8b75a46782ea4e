// The app root's views on a real window: the phases it shows, the About
// panel, the release notes dialog and the credits, in both default themes
// and in English and German. With VELLUMO_GALLERY_DIR set, the dialogs are
// also written there as PNGs to be looked at.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <memory>

#include "support/settle_events.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_fonts.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/palette/ui/ty_command_palette.h"
#include "kits/tessary/palette/ui/ty_command_palette_route.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "kits/tessary/ui/ty_kit_time.h"
#include "kits/tessary/ui/ty_skeleton_list.h"
#include "l10n/localization_scope.h"
#include "startup/kit_catalogues.h"
#include "startup/ui/app_root_dialogs.h"
#include "startup/ui/app_root_view.h"
#include "startup/ui/logo_glyph.h"
#include "startup/ui/release_notes_view.h"
#include "ui_services/action_host.h"
#include "ui_services/ui/notice_center.h"
#include "support/fake_url_opener.h"
#include "support/find_widget.h"
#include "support/manual_time.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;

using testing::FakeUrlOpener;

// A label counts if nothing between it and its window hides it, even while the window itself is
// not shown, so texts on a hidden page are left out. Labels without text, such as pure spacers or
// pictures, are skipped as well.
QStringList labelTexts(const QWidget* widget) {
  QStringList texts;
  for (const auto* label : widget->findChildren<QLabel*>()) {
    if (label->isVisibleTo(widget->window()) && !label->text().isEmpty()) texts << label->text();
  }
  return texts;
}

struct Themed {
  const char* name;
  kits::FwBrightness brightness;
  const kits::FwTheme& theme;
};

// Each test gets its own window with manual time behind the kit's timers. Members are destroyed in
// reverse order: the window goes first, while the timers and the clock it may have used still
// exist, and the timers go before the clock they refer to.
class AppRootViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kits::FwFonts::preload(kits::FwFontFamily::notoSans);
    // The kit is handed the addresses of fixture members here, so TearDown has to take them back
    // before the fixture dies. This comes before the window is shown, so nothing in it starts on
    // real time.
    kits::TyKitTime::install(&clock, &timers);
    window.resize(1000, 760);
    // Theme, locale and kit texts are in place before the first show. Tests that need another pair
    // call use() again on the same window.
    use(themes[0], "en");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    // Work still queued by the test runs while the manual clock and timers are installed;
    // uninstalling first would let it run against a different time source.
    testing::settleEvents(8);
    kits::TyKitTime::install(nullptr, nullptr);
  }
  // May be called repeatedly on one window, as the loops over themes and languages do. The app's
  // own texts and the kit's texts are provided separately, so both calls must get the same
  // language, or a dialog would mix two.
  void use(const Themed& themed, const char* language) {
    kits::AppTheme::provide(&window, kits::AppTheme::data(themed.brightness, themed.theme));
    LocalizationScope::install(&window, Locale::parse(language), std::nullopt, false);
    provideKitTexts(&window, Locale::parse(language));
    // Paints the theme's background behind the overlays, so a saved picture shows a dialog over
    // the colour it belongs on rather than over the platform's default.
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, themed.theme.background.toQColor());
    window.setPalette(palette);
  }
  // Lets a pushed dialog take its first frame and load.
  void open() {
    // The first round lets the dialog be built and start its timers, the 50 ms then make those
    // timers due, and the second round handles what their callbacks queued. Advancing before
    // settling would move the clock past timers that do not exist yet.
    testing::settleEvents(8);
    timers.advance(50ms);
    testing::settleEvents(8);
  }
  // Null when nothing is open and also when the current route is some other kind of overlay, so
  // tests assert on it before reading the dialog.
  kits::TyDialog* top() { return dynamic_cast<kits::TyDialog*>(kits::OverlayHost::of(&window)->currentRoute()); }
  void closeTop() {
    // Does nothing without a dialog on top. Settling afterwards lets the closing finish, so the
    // next round of a loop does not find the previous dialog through top().
    if (auto* d = top()) d->closeWithoutResult();
    testing::settleEvents(8);
  }
  void save(const QString& name) {
    const QString dir = qEnvironmentVariable("VELLUMO_GALLERY_DIR");
    // An unset and an empty variable both end here, so an ordinary run neither creates a folder
    // nor grabs the window.
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    window.grab().save(dir + "/" + name + ".png");
  }

  // The order matters: SetUp and several tests take themes[0] as the light theme. The names also
  // become part of the picture files, as in "about-dark-de.png".
  const Themed themes[2] = {{"light", kits::FwBrightness::light, kits::FwTheme::defaultLight()},
                            {"dark", kits::FwBrightness::dark, kits::FwTheme::defaultDark()}};
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  QWidget window;
  FakeUrlOpener urls;
};

TEST_F(AppRootViewTest, AboutShowsTheVersionTextsInTheLanguageAndTheLogoInTheTextColour) {
  struct Case {
    const char* language;
    QStringList texts;
  };
  // The German case lists just the texts that matter for the language switch; the line of
  // component versions and the maker's line are checked in English alone.
  const Case cases[] = {
      {"en",
       {"Vellumo", "Version 0.2.0 (2)", "Your thoughts, connected.",
        QString::fromUtf8("Core 0.1.0 · Tessary 1.8.0 · Fenwyk 2.15.1"),
        QString::fromUtf8("Orbisk · made by Brackwell")}},
      {"de", {"Vellumo", "Version 0.2.0 (2)", "Ihre Gedanken, verbunden."}},
  };
  for (const Themed& themed : themes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(themed.name) + " " + c.language);
      use(themed, c.language);
      AppRootDialogs::about(&window);
      open();
      ASSERT_NE(top(), nullptr);
      const QStringList shown = labelTexts(top());
      for (const QString& text : c.texts) EXPECT_TRUE(shown.contains(text)) << text.toStdString();
      // (Kit widgets have no meta-object of their own: found by name.)
      auto* logo = dynamic_cast<LogoGlyph*>(top()->findChild<QWidget*>("app-logo"));
      ASSERT_NE(logo, nullptr);
      QImage glyph(logo->size(), QImage::Format_ARGB32_Premultiplied);
      glyph.fill(Qt::transparent);
      // DrawChildren without DrawWindowBackground leaves out the widget's background, so what is
      // opaque in the transparent image was painted by the glyph itself.
      logo->render(&glyph, QPoint(), QRegion(), QWidget::DrawChildren);

      // The glyph's strokes are the theme's text colour, nothing else.
      int inked = 0;
      for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
          const QColor px = glyph.pixelColor(x, y);
          // Antialiased edges are partly transparent, and their premultiplied colours lose
          // precision when converted back. Pixels with an alpha below 250 are therefore not
          // compared, which leaves the solid inside of the strokes.
          if (px.alpha() < 250) continue;
          ++inked;
          EXPECT_EQ(px.rgb(), themed.theme.text.toQColor().rgb());
          if (px.rgb() != themed.theme.text.toQColor().rgb()) y = glyph.height();
        }
      }
      // Without a minimum of solid pixels, a glyph that painted nothing would pass, since the loop
      // above would have had no colour to compare.
      EXPECT_GT(inked, 40);
      save(QStringLiteral("about-%1-%2").arg(themed.name, c.language));
      closeTop();
    }
  }
}

// The date is an ISO day without a time, so it parses to the start of that day. Notes are pairs of
// a language tag and its lines, and a version may lack any language.
ReleaseNotes version(const char* label, const char* date,
                     std::vector<std::pair<std::string, std::vector<std::string>>> notes) {
  return {label, QDateTime::fromString(QString::fromLatin1(date), Qt::ISODate), std::move(notes)};
}

TEST_F(AppRootViewTest, ReleaseNotesShowTheLanguagesNotesNewestFirstWithLongDates) {
  // The three versions differ in the languages they carry. 0.3.0 has German alone, so English
  // readers must not see it; 0.1.0 has no German, so German readers get the English "Early"; and
  // its pt_BR notes must win over those in plain pt.
  const std::vector<ReleaseNotes> versions = {
      version("0.3.0", "2027-03-02", {{"de", {"Nur deutsch"}}}),
      version("0.2.0", "2026-12-17", {{"en", {"First", "Second"}}, {"de", {"Erstens"}}}),
      version("0.1.0", "2026-06-01", {{"en", {"Early"}}, {"pt", {"Cedo"}}, {"pt_BR", {"Cedo no Brasil"}}}),
  };
  struct Case {
    const char* language;
    QStringList texts;
  };
  const Case cases[] = {
      {"en",
       {"Everything that changed in Vellumo, version by version.", "Version 0.2.0", "December 17, 2026",
        QString::fromUtf8("• "), "First", "Second", "Version 0.1.0", "June 1, 2026", "Early"}},
      {"de",
       {"Alles, was sich in Vellumo geändert hat, Version für Version.", "Version 0.3.0", "2. März 2027",
        "Nur deutsch", "Version 0.2.0", "17. Dezember 2026", "Erstens", "Version 0.1.0", "1. Juni 2026", "Early"}},
      {"pt_BR", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    use(themes[0], c.language);
    ReleaseNotesView view(&window, [&] { return versions; });
    view.resize(500, 600);
    // The loader runs on the first show and not in the constructor, so before show() the
    // placeholder list is there and after settling it must be gone.
    EXPECT_NE(testing::findWidget<kits::TySkeletonList>(&view), nullptr);  // until the first show
    view.show();
    testing::settleEvents(8);
    ASSERT_TRUE(view.isLoaded());
    EXPECT_EQ(testing::findWidget<kits::TySkeletonList>(&view), nullptr);
    QStringList shown;
    for (const auto* label : view.findChildren<QLabel*>()) shown << label->text();
    // Bullets are labels of their own and repeat with the notes. Dropping them from both lists
    // leaves the comparison to the texts that differ.
    shown.removeAll(QString::fromUtf8("• "));
    QStringList expected = c.texts;
    expected.removeAll(QString::fromUtf8("• "));
    // The list's contains() compares whole strings, so "Cedo no Brasil" does not count as "Cedo".
    // That lets these checks tell the regional notes from the plain Portuguese ones.
    if (std::string(c.language) == "pt_BR") {
      EXPECT_TRUE(shown.contains("Cedo no Brasil"));
      EXPECT_FALSE(shown.contains("Cedo"));
      EXPECT_FALSE(shown.contains("Nur deutsch"));
      continue;
    }
    EXPECT_EQ(shown.mid(0, 1), expected.mid(0, 1));  // the introduction first
    for (const QString& text : expected) EXPECT_TRUE(shown.contains(text)) << text.toStdString();
    // The German round does show this note, so its absence can be required in English alone.
    if (std::string(c.language) == "en") {
      EXPECT_FALSE(shown.contains("Nur deutsch"));
    }
    // Newest first.
    EXPECT_LT(shown.indexOf("Version 0.2.0"), shown.indexOf("Version 0.1.0"));
  }
}

TEST_F(AppRootViewTest, WithoutReleaseNotesTheViewSaysSo) {
  ReleaseNotesView view(&window, [] { return std::vector<ReleaseNotes>{}; });
  view.show();
  testing::settleEvents(8);
  QStringList shown;
  for (const auto* label : view.findChildren<QLabel*>()) shown << label->text();
  // The whole list is compared, so a leftover version heading or any further label would fail, not
  // just a missing message.
  EXPECT_EQ(shown, (QStringList{"Everything that changed in Vellumo, version by version.",
                                "There are no release notes yet."}));
}

TEST_F(AppRootViewTest, ReleaseNotesDialogOverTheShippedAsset) {
  for (const Themed& themed : themes) {
    for (const char* language : {"en", "de"}) {
      SCOPED_TRACE(std::string(themed.name) + " " + language);
      use(themed, language);
      AppRootDialogs::releaseNotes(&window);
      open();
      ASSERT_NE(top(), nullptr);
      const QStringList shown = labelTexts(top());
      EXPECT_TRUE(shown.contains("Version 0.2.0"));
      // An assertion rather than an expectation, because the next check reads the button at index
      // 0.
      ASSERT_EQ(top()->actionButtons().size(), 1u);
      // The kits speak the window's language too.
      EXPECT_EQ(top()->actionButtons()[0]->label(), std::string(language) == "de" ? "Schließen" : "Close");
      save(QStringLiteral("release-notes-%1-%2").arg(themed.name, language));
      closeTop();
    }
  }
}

TEST_F(AppRootViewTest, CreditsLinkOpensItsAddress) {
  AppRootDialogs::credits(&window, urls);
  open();
  ASSERT_NE(top(), nullptr);
  QLabel* sqlite = nullptr;
  for (auto* label : top()->findChildren<QLabel*>()) {
    if (label->accessibleName() == "SQLite") sqlite = label;
  }
  ASSERT_NE(sqlite, nullptr);
  // Emitting the signal stands for a click on the link, without having to find where the link's
  // text lies on screen. The fake opener records the address instead of starting a browser.
  emit sqlite->linkActivated("https://sqlite.org");
  EXPECT_EQ(urls.opened, std::vector<QUrl>{QUrl("https://sqlite.org")});
  save("credits-light-en");
  closeTop();
}

TEST_F(AppRootViewTest, CreditsLinksTakeTheAccentOfTheThemeTheyOpenOver) {
  for (const Themed& themed : themes) {
    SCOPED_TRACE(themed.name);
    use(themed, "en");
    AppRootDialogs::credits(&window, urls);
    open();
    ASSERT_NE(top(), nullptr);
    int links = 0;
    for (auto* label : top()->findChildren<QLabel*>()) {
      // Plain text labels such as headings are passed over; a credit counts as a link when its
      // rich text begins with an anchor.
      if (!label->text().startsWith("<a ")) continue;
      ++links;
      EXPECT_TRUE(label->text().contains("color:" + themed.theme.accent.toQColor().name())) << label->text().toStdString();
    }
    // The exact number keeps the loop from passing with no links found, and has to be changed
    // together with the list of credits.
    EXPECT_EQ(links, 14);
    closeTop();
  }
}

TEST_F(AppRootViewTest, PhasesShowSplashFailureThenTheWorkspaceWithTheRootsState) {
  auto notices = std::make_shared<NoticeCenter>(timers);
  auto opener = std::make_shared<FakeUrlOpener>();
  auto* root = new AppRootView({notices, opener, {"hello@example.org", QUrl()}}, &window);
  root->setGeometry(window.rect());
  root->show();
  testing::settleEvents(8);
  // Finds the screen from outside, as the first visible direct child of the root, and gives an
  // empty name if none is visible.
  const auto current = [&] {
    for (auto* child : root->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (child->isVisible()) return child->objectName();
    }
    return QString();
  };
  EXPECT_EQ(current(), "startup-splash");
  EXPECT_EQ(root->state(), nullptr);

  // The screen is supplied as a factory that gets its parent from the root. It is set before the
  // phase that needs it, and its object name is what current() recognises.
  root->setFailureScreen([](QWidget* parent) {
    auto* screen = new QLabel("failed", parent);
    screen->setObjectName("migration-failure");
    return screen;
  });
  root->setPhase(DesktopAppStatus::migrationFailed);
  testing::settleEvents(8);
  EXPECT_EQ(current(), "migration-failure");
  EXPECT_EQ(root->state(), nullptr);

  // The root's state appears with this phase: it was null during the splash and the failure. No
  // workspace factory was set, so the placeholder stands in.
  root->setPhase(DesktopAppStatus::ready);
  testing::settleEvents(8);
  EXPECT_EQ(current(), "workspace-placeholder");
  ASSERT_NE(root->state(), nullptr);
  EXPECT_TRUE(root->state()->sendFeedback());
  ASSERT_EQ(opener->opened.size(), 1u);
  EXPECT_EQ(opener->opened[0].scheme(), "mailto");
  // The dialog opened through the state lands in the overlay host of the surrounding window, which
  // is where top() looks for it.
  root->state()->about();
  open();
  ASSERT_NE(top(), nullptr);
  EXPECT_TRUE(labelTexts(top()).contains("Version 0.2.0 (2)"));
  closeTop();
  // Errors the action services report reach the notices over the root.
  root->actionHost().notifyError(root->actionHost().liveContext(nullptr));
  ASSERT_EQ(notices->visible().size(), 1u);
  // Deleted by hand although the window is its parent, so the root is gone before TearDown
  // uninstalls the timers.
  delete root;
}

TEST_F(AppRootViewTest, TheWorkspaceIsBuiltUnderTheRootsStateSoItsCommandsReachIt) {
  auto* root = new AppRootView({std::make_shared<NoticeCenter>(timers), std::make_shared<FakeUrlOpener>(), {}}, &window);
  AppRootState* seen = nullptr;
  root->setWorkspaceScreen([&seen](QWidget* parent) {
    // Looked up while the factory is still running, which proves that the state already sits above
    // the parent at that moment. A workspace may therefore ask for it while it is being built.
    seen = AppRootView::stateAbove(parent);
    return new QLabel("workspace", parent);
  });
  root->setPhase(DesktopAppStatus::ready);
  testing::settleEvents(8);
  ASSERT_NE(root->state(), nullptr);
  EXPECT_EQ(seen, root->state());
  EXPECT_EQ(AppRootView::stateAbove(root->currentScreen()), root->state());
  // The lookup goes upwards, and the window lies above the root, so it finds no state from there.
  EXPECT_EQ(AppRootView::stateAbove(&window), nullptr);
  delete root;
}

TEST_F(AppRootViewTest, ThePalettesBarrierIsNamedInTheWindowsLanguage) {
  // Both "pt" and "pt_BR" are listed because their words differ, "Ignorar" and "Dispensar": a
  // lookup that dropped the region would fail on the last row.
  const struct {
    const char* language;
    const char* name;
  } cases[] = {{"en", "Dismiss"}, {"de", "Schließen"}, {"ja", "閉じる"}, {"pt", "Ignorar"}, {"pt_BR", "Dispensar"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    use(themes[0], c.language);
    auto* route = kits::TyCommandPalette::show(&window, [] { return new QWidget; }, QStringLiteral("Palette"), {});
    QAccessibleInterface* barrier = QAccessible::queryAccessibleInterface(route->barrier());
    ASSERT_NE(barrier, nullptr);
    EXPECT_EQ(barrier->text(QAccessible::Name), QString::fromUtf8(c.name));
    // The host takes the route away before the next language is installed, so each round asks a
    // barrier created under its own language. The route pointer is not used after this.
    kits::OverlayHost::of(&window)->removeRoute(route);
    testing::settleEvents(8);
  }
}

// A swap's screen replaces whatever shows and stays while the phases move
// on beneath it; afterwards the phase's screen is built anew.
TEST_F(AppRootViewTest, SwapScreenCoversThePhasesUntilThePhaseIsShownAgain) {
  auto notices = std::make_shared<NoticeCenter>(timers);
  auto* root = new AppRootView({notices, std::make_shared<FakeUrlOpener>(), {}}, &window);
  root->setGeometry(window.rect());
  root->show();
  int built = 0;
  // The number of the build goes into the label, and the counter is captured by reference, so it
  // must outlive the root, which is deleted at the end of the test.
  root->setWorkspaceScreen([&built](QWidget* parent) {
    auto* screen = new QLabel(QString("workspace %1").arg(++built), parent);
    screen->setObjectName("workspace");
    return screen;
  });
  root->setPhase(DesktopAppStatus::ready);
  testing::settleEvents(8);
  ASSERT_EQ(root->currentScreen()->objectName(), "workspace");

  struct Case {
    SwapScreen::Kind kind;
    const char* text;
  };
  for (const Case c : {Case{SwapScreen::Kind::erase, "Erasing…"}, Case{SwapScreen::Kind::restore, "Restoring…"}}) {
    SCOPED_TRACE(c.text);
    root->showSwap(c.kind);
    testing::settleEvents(8);
    EXPECT_EQ(root->currentScreen()->objectName(), "workspace-swap");
    EXPECT_TRUE(labelTexts(root->currentScreen()).contains(QString::fromUtf8(c.text)));
    // The phase leaves ready and comes back to it while the swap is showing, so a root that
    // reacted to either change would replace the swap's screen.
    root->setPhase(DesktopAppStatus::preparing);
    root->setPhase(DesktopAppStatus::ready);
    EXPECT_EQ(root->currentScreen()->objectName(), "workspace-swap") << "phases wait under the swap";
    // Counted just before the phase is shown again, so the check below measures that one call,
    // whatever was built earlier.
    const int before = built;
    root->showPhaseAgain();
    testing::settleEvents(8);
    EXPECT_EQ(root->currentScreen()->objectName(), "workspace");
    EXPECT_EQ(built, before + 1) << "the workspace is built anew";
  }
  delete root;
}

}  // namespace
}  // namespace vellumo
