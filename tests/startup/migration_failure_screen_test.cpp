// The screen shown when the database cannot be opened: its texts for each
// reason in two languages, the retry with its busy state, and the export
// while no exporter is available.
#include "startup/ui/migration_failure_screen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_empty_state.h"
#include "l10n/localization_scope.h"
#include "support/manual_gate.h"
#include "support/recording_log_sink.h"

namespace vellumo {
namespace {

using Failure = DatabaseOpenFailure;

// Keeps one window for a whole test and builds screens as its children. What a screen tells the
// user lands in `notices`, and what it logs lands in `log`, so both can be counted after a button
// press.
class MigrationFailureScreenTest : public ::testing::Test {
 protected:
  MigrationFailureScreenTest() { LocalizationScope::install(&window, Locale{"en"}); }

  // Replaces any `notify` the caller passed, so notices always end up in the fixture. The screen
  // belongs to the window; a test may delete it earlier, which also takes it out of the window's
  // children.
  MigrationFailureScreen* show(Failure failure, MigrationFailureScreen::Actions actions = {}) {
    actions.notify = [this](const QString& text, kits::TyToastKind kind) { notices.emplace_back(text, kind); };
    auto* screen = new MigrationFailureScreen(failure, std::move(actions), &window);
    screen->resize(800, 600);
    window.show();
    return screen;
  }
  static bool pressable(kits::TyButton* button) { return !button->states().disabled; }
  int logged(const std::string& area) {
    const auto entries = log.entries();
    // rfind with position 0 matches only at the start of the entry. With the slash added,
    // "migration" counts "migration/..." but not an area that merely begins with the same word.
    return int(std::count_if(entries.begin(), entries.end(),
                             [&](const std::string& entry) { return entry.rfind(area + "/", 0) == 0; }));
  }

  // Declared before the window and therefore destroyed after it, so the capture is still in place
  // while remaining screens are torn down.
  testing::LogCapture log;
  QWidget window;
  std::vector<std::pair<QString, kits::TyToastKind>> notices;
};

TEST_F(MigrationFailureScreenTest, EachReasonHasItsOwnTextsInTheUsersLanguage) {
  const struct {
    Failure failure;
    const char *title, *message, *germanMessage;
  } cases[] = {
      {Failure::migration, "Couldn't update your data.",
       "Nothing was lost: a safety copy was saved before the update.",
       "Nichts ging verloren: Vor der Aktualisierung wurde eine Sicherheitskopie gespeichert."},
      {Failure::newerVersion, "Couldn't open your data.",
       "This data was made by a newer version of Vellumo and was left untouched. Update Vellumo to open it.",
       "Diese Daten stammen aus einer neueren Version von Vellumo und wurden nicht verändert. Aktualisieren Sie "
       "Vellumo, um sie zu öffnen."},
      {Failure::damaged, "Couldn't open your data.",
       "The data file is damaged or isn't a Vellumo database. It was left as it is.",
       "Die Datendatei ist beschädigt oder keine Vellumo-Datenbank. Sie wurde nicht verändert."},
      {Failure::cannotOpen, "Couldn't open your data.",
       "The data file or its folder can't be opened. Check that they are there and can be read, then try again.",
       "Die Datendatei oder ihr Ordner lässt sich nicht öffnen. Prüfen Sie, ob beide vorhanden und lesbar sind, und "
       "versuchen Sie es erneut."},
      {Failure::noSpace, "Couldn't open your data.", "The disk is full. Free up some space, then try again.",
       "Der Datenträger ist voll. Geben Sie etwas Speicherplatz frei und versuchen Sie es erneut."},
      {Failure::readOnly, "Couldn't open your data.",
       "The data file or its folder can't be written. Check their permissions, then try again.",
       "In die Datendatei oder ihren Ordner kann nicht geschrieben werden. Prüfen Sie die Berechtigungen und "
       "versuchen Sie es erneut."},
  };
  // Five of the six reasons share one title, so only the message tells them apart. A set drops
  // duplicates: if two reasons had the same message, its size would be below six.
  std::set<QString> messages;
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.failure));
    // The round before ended in German, so English is put back before the next screen is built.
    LocalizationScope::install(&window, Locale{"en"});
    auto* screen = show(c.failure);
    EXPECT_EQ(screen->panel()->titleLabel()->text(), c.title);
    EXPECT_EQ(screen->panel()->messageLabel()->text(), c.message);
    EXPECT_EQ(screen->retryButton()->label(), "Try again");
    EXPECT_EQ(screen->exportButton()->label(), "Export the safety copy");
    EXPECT_EQ(screen->retryButton()->objectName(), "migration-retry");
    EXPECT_EQ(screen->exportButton()->objectName(), "migration-export");
    messages.insert(screen->panel()->messageLabel()->text());

    LocalizationScope::install(&window, Locale{"de"});
    // The screen already exists and has to replace its texts in place. The event is sent to the
    // window, as a language switch would do, and must reach the screen beneath it.
    QEvent changed(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&window, &changed);
    EXPECT_EQ(screen->panel()->messageLabel()->text(), c.germanMessage);
    EXPECT_EQ(screen->retryButton()->label(), "Erneut versuchen");
    delete screen;
  }
  EXPECT_EQ(messages.size(), std::size(cases));
}

TEST_F(MigrationFailureScreenTest, TryAgainIsBusyWhileTheServicesReopenAndThenRunsTheOpenerOnce) {
  const struct {
    const char* name;
    bool reopenFails;
  } cases[] = {{"reopened", false}, {"reopen failed", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Holds the reopening at its wait until the test opens the gate, which makes the busy state
    // last long enough to be checked.
    testing::ManualGate<int> gate;
    int reopened = 0, retried = 0;
    auto* screen = show(Failure::migration,
                        {.onRetry = [&] { ++retried; },
                         .reopenServices = [&, fails = c.reopenFails]() -> QCoro::Task<void> {
                           // Counted before the wait, so a second start would show even while the
                           // gate is closed.
                           ++reopened;
                           co_await gate.wait();
                           // Thrown after the wait, so the failure arrives once the screen is
                           // already busy, not during the click.
                           if (fails) throw std::runtime_error("cannot close");
                         }});
    // Taken after the screen is built, so that only entries made by the retry count below, not
    // those of an earlier round.
    const int migrationEntries = logged("migration");
    QTest::mouseClick(screen->retryButton(), Qt::LeftButton);
    EXPECT_TRUE(screen->busy());
    EXPECT_FALSE(pressable(screen->retryButton()));
    EXPECT_FALSE(pressable(screen->exportButton()));
    QTest::mouseClick(screen->retryButton(), Qt::LeftButton);  // the second press finds it disabled
    // A direct call does not pass through the disabled button, so the screen itself has to refuse
    // a second retry while busy.
    screen->retry();
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(retried, 0);

    gate.open(0);
    // Lets whatever the opened gate has queued run before the results are checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->busy());
    EXPECT_TRUE(pressable(screen->retryButton()));
    // Both cases expect 1: a failed reopening adds one log entry, but the opener still runs.
    EXPECT_EQ(retried, 1);
    EXPECT_EQ(logged("migration"), migrationEntries + (c.reopenFails ? 1 : 0));
    delete screen;
  }
}

TEST_F(MigrationFailureScreenTest, AScreenClosedDuringTheRetryIsLeftAloneAndTheOpenerNotRun) {
  testing::ManualGate<int> gate;
  int retried = 0;
  auto* screen = show(Failure::migration, {.onRetry = [&] { ++retried; },
                                           .reopenServices = [&]() -> QCoro::Task<void> { co_await gate.wait(); }});
  screen->retry();
  // The retry is suspended at the gate at this point. When the gate opens, the rest of it runs
  // without a screen, so it must neither touch the deleted object nor call `onRetry`.
  delete screen;
  gate.open(0);
  QCoreApplication::processEvents();
  EXPECT_EQ(retried, 0);
}

TEST_F(MigrationFailureScreenTest, WithoutAnExporterTheExportEndsWithTheErrorNoticeAndALogEntry) {
  auto* screen = show(Failure::newerVersion);
  // The button can be pressed even though no `exportCopy` was given. The lack shows only as an
  // error after the press.
  ASSERT_TRUE(pressable(screen->exportButton()));
  QTest::mouseClick(screen->exportButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].first, "Couldn't put the copy together. Try again.");
  EXPECT_EQ(notices[0].second, kits::TyToastKind::error);
  EXPECT_EQ(logged("safety_copy"), 1);
  EXPECT_FALSE(screen->busy());

  int exported = 0;
  auto* withExporter = show(Failure::migration, {.exportCopy = [&](QWidget* context) -> QCoro::Task<void> {
                                                   EXPECT_NE(context, nullptr);
                                                   ++exported;
                                                   // Makes the lambda a coroutine although it waits for
                                                   // nothing. Without it the body would end without
                                                   // returning the task it declares.
                                                   co_return;
                                                 }});
  QTest::mouseClick(withExporter->exportButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(exported, 1);
  // Still the one notice from the first screen: an export that succeeds adds none from here.
  EXPECT_EQ(notices.size(), 1u);
}

}  // namespace
}  // namespace vellumo
