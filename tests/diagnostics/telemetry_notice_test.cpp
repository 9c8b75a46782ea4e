// The one-time notice about crash reports: the model's check over a real
// Telemetry and fake preferences, and the banner on a window with the
// catalogues installed.
#include "diagnostics/telemetry_notice_model.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include "diagnostics/telemetry_prefs.h"
#include "diagnostics/ui/telemetry_info_view.h"
#include "diagnostics/ui/telemetry_notice.h"
#include "kits/tessary/ui/ty_button.h"
#include "l10n/localization_scope.h"
#include "support/await_task.h"
#include "telemetry_fixture.h"

namespace vellumo {
namespace {

using testing::awaitTask;

// Plays several starts of the program in one test. Only what is in the fake preferences passes
// from one run to the next, which is what decides whether the notice shows again.
class TelemetryNoticeTest : public testing::TelemetryFixture {
 protected:
  // One run of the program: a fresh Telemetry over the same preferences,
  // initialised, then the model's check.
  bool runShowsNotice() {
    // Does not use the fixture's telemetry(), which is made once and kept: its settings in memory
    // would carry over and hide whether the stored mark works.
    run = std::make_unique<Telemetry>(
        Telemetry::Collaborators{prefs, setup, reporter, std::make_shared<TelemetryOption>(), ids, settingsSource},
        clock, zone);
    awaitTask(run->initialize());
    model = std::make_unique<TelemetryNoticeModel>(*run, *prefs);
    awaitTask(model->ensureChecked());
    return model->visible();
  }
  // Tells a mark that was never written, nullopt, from one stored as 0.
  std::optional<std::string> seen() {
    const auto it = prefs->values.find(TelemetryPrefs::kNoticeSeen);
    return it == prefs->values.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  int telemetryFailures() {
    int count = 0;
    // rfind with position 0 matches only at the start of the entry, and the comparison adds 1 or
    // 0.
    for (const auto& entry : log->entries()) count += entry.rfind("telemetry/", 0) == 0;
    return count;
  }

  std::unique_ptr<Telemetry> run;
  // Declared after the Telemetry it refers to, so it is destroyed before it.
  std::unique_ptr<TelemetryNoticeModel> model;
};

TEST_F(TelemetryNoticeTest, TheNoticeShowsOnceWhileDiagnosticsAreOnAndNeverAgainAfterASuccessfulWrite) {
  // A stored 0 counts as unseen and is raised to 1 by the showing, while a 3 from a later notice
  // is left as it is. With diagnostics off nothing is shown and nothing is written, so the notice
  // is still due later.
  const struct {
    const char* name;
    std::map<std::string, std::string> stored;
    std::vector<bool> runs;  // visible in each run, in order
    std::optional<std::string> seenAfter;
  } cases[] = {
      {"fresh installation", {}, {true, false, false}, "1"},
      {"seen stored as 0", {{TelemetryPrefs::kNoticeSeen, "0"}}, {true, false}, "1"},
      {"already seen", {{TelemetryPrefs::kNoticeSeen, "1"}}, {false, false}, "1"},
      {"a later notice version seen", {{TelemetryPrefs::kNoticeSeen, "3"}}, {false}, "3"},
      {"diagnostics off", {{TelemetryPrefs::kDiagnosticsEnabled, "false"}}, {false, false}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prefs->values = c.stored;
    for (std::size_t i = 0; i < c.runs.size(); ++i) EXPECT_EQ(runShowsNotice(), c.runs[i]) << "run " << i;
    EXPECT_EQ(seen(), c.seenAfter);
  }

  // Switched on again, a notice never shown shows once.
  prefs->values[TelemetryPrefs::kDiagnosticsEnabled] = "true";
  // The preferences are those of the last case, without a seen mark, so switching on is all that
  // changes.
  EXPECT_TRUE(runShowsNotice());
  EXPECT_FALSE(runShowsNotice());
}

TEST_F(TelemetryNoticeTest, AFailedWriteIsLoggedAndTheNoticeShowsAgainAtTheNextStart) {
  // Only the write of the seen mark fails; reads and other writes still work.
  prefs->failingWrites = {TelemetryPrefs::kNoticeSeen};
  EXPECT_TRUE(runShowsNotice());
  EXPECT_EQ(telemetryFailures(), 1);
  // A failed write must not take the notice away from the user, who has not had a lasting record
  // made of it.
  EXPECT_TRUE(model->visible());
  prefs->failingWrites.clear();
  EXPECT_TRUE(runShowsNotice());
  EXPECT_EQ(seen(), "1");
  // The mark has to reach the settings in memory too, not just the store, or this run would go on
  // with a stale 0.
  EXPECT_EQ(run->settings().noticeSeen, 1);  // made current
  EXPECT_FALSE(runShowsNotice());
}

TEST_F(TelemetryNoticeTest, TheCheckRunsOncePerProcessAndDismissHidesWithoutWriting) {
  ASSERT_TRUE(runShowsNotice());
  int changes = 0;
  Subscription watch = model->subscribe([&](const TelemetryNoticeState&) { ++changes; });
  // With the mark gone, a second check that really ran would find the notice unseen and write the
  // mark again; its absence below proves that it did not.
  prefs->values.erase(TelemetryPrefs::kNoticeSeen);
  awaitTask(model->ensureChecked());
  EXPECT_EQ(seen(), std::nullopt);  // not run again
  const int writes = prefs->writeCount;
  model->dismiss();
  model->dismiss();
  EXPECT_FALSE(model->visible());
  // The second dismiss() changes nothing, so subscribers hear of it once.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(prefs->writeCount, writes);
}

class TelemetryBannerTest : public TelemetryNoticeTest {
 protected:
  // The catalogue is installed on the window before a test creates any banner in it, since the
  // tests compare the English texts.
  TelemetryBannerTest() { LocalizationScope::install(&window, Locale{"en"}); }
  // A member of the derived class is destroyed before those of its base, so the banners owned by
  // the window go before the model they use.
  QWidget window;
};

TEST_F(TelemetryBannerTest, TheBannerLaysOutInOneRowFrom560AndBothButtonsDismissIt) {
  ASSERT_TRUE(runShowsNotice());
  int opened = 0;
  auto* banner = new TelemetryNotice(*model, [&] { ++opened; }, &window);
  window.resize(800, 400);
  window.show();
  EXPECT_TRUE(banner->isVisible());
  EXPECT_EQ(banner->accessibleName(), "Notice about crash reports");
  EXPECT_EQ(banner->textLabel()->text(), "Vellumo sends crash reports, without the content of your pages.");
  EXPECT_EQ(banner->settingsButton()->label(), "Privacy settings");
  EXPECT_EQ(banner->okButton()->label(), "OK");

  // 559 and 560 pin the breakpoint to the pixel; 320 and 800 check widths well away from it.
  const struct {
    int width;
    bool oneRow;
  } widths[] = {{559, false}, {560, true}, {320, false}, {800, true}};
  for (const auto& w : widths) {
    // The height is asked for the new width, because the stacked form needs more of it than the
    // single row.
    banner->resize(w.width, banner->heightForWidth(w.width));
    EXPECT_EQ(banner->oneRow(), w.oneRow) << w.width;
    const QRect text = banner->textLabel()->geometry();
    const QRect ok(banner->okButton()->mapTo(banner, QPoint(0, 0)), banner->okButton()->size());
    if (w.oneRow) {
      // In one row the button starts above the text's lower edge; stacked, it starts below it.
      // Comparing edges avoids fixing exact positions, which depend on the font.
      EXPECT_LT(ok.top(), text.bottom()) << w.width;
    } else {
      EXPECT_GT(ok.top(), text.bottom()) << w.width;
      // Keeps the 12 pixel margin on the right, also at the narrow 320.
      EXPECT_LE(ok.right(), banner->width() - 12) << w.width;
    }
  }

  QTest::mouseClick(banner->okButton(), Qt::LeftButton);
  EXPECT_FALSE(banner->isVisible());
  // OK only dismisses; the callback belongs to the other button.
  EXPECT_EQ(opened, 0);

  // The privacy button of a fresh banner of the same run: the model stays
  // dismissed, so it is hidden from the start.
  auto* again = new TelemetryNotice(*model, [&] { ++opened; }, &window);
  EXPECT_TRUE(again->isHidden());
}

TEST_F(TelemetryBannerTest, PrivacySettingsDismissesAndOpensTheSettings) {
  ASSERT_TRUE(runShowsNotice());
  int opened = 0;
  auto* banner = new TelemetryNotice(*model, [&] { ++opened; }, &window);
  window.show();
  QTest::mouseClick(banner->settingsButton(), Qt::LeftButton);
  // Opening the settings also counts as having dealt with the notice, so one click must do both.
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(model->visible());
  EXPECT_FALSE(banner->isVisible());
}

TEST_F(TelemetryBannerTest, TheInfoViewShowsTheIdWithACopyButtonOrAnEmptyRowWhenItCannotBeRead) {
  std::vector<std::pair<QString, kits::TyToastKind>> notices;
  auto notify = [&](const QString& text, kits::TyToastKind kind) { notices.emplace_back(text, kind); };
  window.show();

  auto* failing = new TelemetryInfoView(
      {[]() -> QCoro::Task<std::string> {
         throw std::runtime_error("id unreadable");
         // Never reached, but it makes the lambda a coroutine, so the exception is held in the
         // task until it is awaited and does not escape from the call.
         co_return std::string();
       },
       notify},
      &window);
  failing->show();
  // The id is loaded by a task, so events are processed before looking at the row.
  QCoreApplication::processEvents();
  EXPECT_EQ(failing->idLabel(), nullptr);
  EXPECT_EQ(failing->copyButton(), nullptr);
  // The row keeps a fixed height without an id.
  EXPECT_EQ(failing->idRow()->minimumHeight(), TelemetryInfoView::kEmptyRowHeight);
  EXPECT_EQ(telemetryFailures(), 1);

  auto* view = new TelemetryInfoView({[]() -> QCoro::Task<std::string> { co_return "0a1b2c3d"; }, notify}, &window);
  view->show();
  QCoreApplication::processEvents();
  ASSERT_NE(view->idLabel(), nullptr);
  EXPECT_EQ(view->idLabel()->text(), "0a1b2c3d");
  EXPECT_TRUE(view->idLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
  EXPECT_EQ(view->copyButton()->label(), "Copy");
  QStringList shown;
  // Gathers the texts of all labels below the view, so the check needs neither their order nor
  // their nesting.
  for (auto* label : view->findChildren<QLabel*>()) shown << label->text();
  for (const char* text : {"What we send", "What we never send", "Who receives it", "ID of this installation",
                           "Use it to ask us to delete what was already sent.",
                           "Sentry (crashes and performance), with data stored in the United States."}) {
    EXPECT_TRUE(shown.contains(text)) << text;
  }

  QTest::mouseClick(view->copyButton(), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "0a1b2c3d");
  // A single notice in total also shows that the failing view above told the user nothing and only
  // logged.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].first, "ID copied.");
  EXPECT_EQ(notices[0].second, kits::TyToastKind::success);

  // Closing: the id is still copied, nobody is told.
  QGuiApplication::clipboard()->clear();
  // Hiding the window makes the view invisible as on closing. The clipboard was cleared first, so
  // finding the id there proves a new copy.
  window.hide();
  view->copyId();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "0a1b2c3d");
  EXPECT_EQ(notices.size(), 1u);
}

}  // namespace
}  // namespace vellumo
