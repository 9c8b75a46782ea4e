/*
 * Drives Telemetry over fakes from stored preferences to what the crash-report client is given.
 * Initializing reads the settings, then either starts the client and fills its scope or leaves it
 * closed and wipes its store. From then on log entries go through the hook to become breadcrumbs,
 * and errors go through a gate that drops repeats and keeps a stored daily count before an event
 * is captured. Failures on these paths are swallowed and checked as entries in the recorded log.
 * Preferences, clock and failure switches that affect start-up must be set before a test
 * initializes.
 */
#include "diagnostics/telemetry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <fstream>
#include <thread>

#include "log/coded_error.h"
#include "diagnostics/crash_report_scrubber.h"
#include "diagnostics/telemetry_snapshot.h"
#include "support/await_task.h"
#include "telemetry_fixture.h"

namespace vellumo {
namespace {

using testing::awaitTask;

class TelemetryTest : public testing::TelemetryFixture {
 protected:
  void initialize() { awaitTask(telemetry().initialize()); }
  // Stands for an envelope left waiting by an earlier send. Only its presence is tested, so the
  // content does not matter; the temporary stream closes the file at the end of the statement.
  void writeStoreFile() {
    std::filesystem::create_directories(options->storePath() / "envelopes");
    std::ofstream(options->storePath() / "envelopes" / "queued.envelope") << "{}";
  }
};

struct SettingsCase {
  std::map<std::string, std::string> stored;
  // In order: diagnostics on, usage choice, time of the choice, consent text version, notice seen.
  TelemetrySettings expected;
};

// Only the exact text false turns diagnostics off; False and 0 leave the default of on. Numbers
// that do not parse fall back to 0 or to none, a choice in capitals is no choice, and an
// unreadable time such as soon is dropped while the choice beside it is kept.
TEST_F(TelemetryTest, SettingsReadWithTheirDefaults) {
  const auto at = Clock::TimePoint(std::chrono::milliseconds(1700000000000));
  const std::vector<SettingsCase> cases = {
      {{}, {true, std::nullopt, std::nullopt, std::nullopt, 0}},
      {{{"telemetry_diagnostics_enabled", "False"}}, {true, {}, {}, {}, 0}},
      {{{"telemetry_diagnostics_enabled", "0"}}, {true, {}, {}, {}, 0}},
      {{{"telemetry_diagnostics_enabled", "false"}}, {false, {}, {}, {}, 0}},
      {{{"telemetry_notice_seen", "abc"}, {"telemetry_consent_text_version", "abc"}}, {true, {}, {}, {}, 0}},
      {{{"telemetry_notice_seen", "2"}, {"telemetry_consent_text_version", "3"}}, {true, {}, {}, 3, 2}},
      {{{"telemetry_usage_choice", "GRANTED"}}, {true, {}, {}, {}, 0}},
      {{{"telemetry_usage_choice", "granted"}, {"telemetry_usage_choice_at", "1700000000000"}},
       {true, UsageChoice::granted, at, {}, 0}},
      {{{"telemetry_usage_choice", "denied"}, {"telemetry_usage_choice_at", "soon"}},
       {true, UsageChoice::denied, {}, {}, 0}},
  };
  for (const auto& c : cases) {
    // Replaces the whole store, and loadSettings() reads it afresh, so one Telemetry serves all
    // cases.
    prefs->values = c.stored;
    EXPECT_EQ(awaitTask(telemetry().loadSettings()), c.expected) << c.stored.size();
  }
  EXPECT_EQ(toString(UsageChoice::granted), "UsageChoice.granted");
  EXPECT_EQ(toString(TelemetryPlatform::linuxDesktop), "TelemetryPlatform.linux");
}

TEST_F(TelemetryTest, UnreadablePreferencesTurnDiagnosticsOff) {
  prefs->failAll = true;
  const auto settings = awaitTask(telemetry().loadSettings());
  // A missing value means on, but a store that cannot be read means off: the user may have
  // switched it off, and that cannot be known.
  EXPECT_FALSE(settings.diagnosticsEnabled);
  EXPECT_EQ(settings.noticeSeen, 0);
  // One entry for the whole failed read, not one for each key.
  EXPECT_EQ(log->codes("telemetry").size(), 1u);
}

TEST_F(TelemetryTest, FreshInstallStartsTheClientWithOurOptionsAndScope) {
  // Language, font, theme and lock, which must come out below as the tags pt_BR, ibm_plex_sans,
  // dark and lock_on yes.
  settingsSource->settings = {"brazillianPortuguese", "ibmPlexSans", "dark", true};
  std::vector<TelemetrySettings> published;
  // Connected before initialize(), so the settings published during start-up are seen as well.
  QObject::connect(&telemetry(), &Telemetry::settingsChanged, [&](const auto& s) { published.push_back(s); });
  initialize();

  ASSERT_EQ(client->starts, 1);
  const auto& o = *client->lastOptions;
  EXPECT_EQ(o.environment, "production");
  EXPECT_EQ(o.release, "vellumo-desktop@0.2.0+2");
  EXPECT_EQ(o.dist, "2");
  EXPECT_EQ(o.sampleRate, 1.0);
  EXPECT_EQ(o.tracesSampleRate, 0.2);
  EXPECT_EQ(o.maxBreadcrumbs, 64u);
  EXPECT_EQ(o.endpoint, "");
  EXPECT_EQ(o.storePath, temp.path() / "crash_reports");
  EXPECT_TRUE(o.beforeSend && o.beforeSendTransaction && o.beforeBreadcrumb);
  EXPECT_TRUE(reporter->enabled());
  ASSERT_EQ(published.size(), 1u);
  EXPECT_TRUE(published[0].diagnosticsEnabled);

  // Sync is no and the page bucket 0 because no usage snapshot has been recorded yet. The whole
  // map is compared, so an extra tag fails as much as a missing one.
  const std::map<std::string, std::string> tags = {
      {"platform", "linux"}, {"app_language", "pt_BR"}, {"font_family", "ibm_plex_sans"}, {"theme_mode", "dark"},
      {"sync_on", "no"},     {"lock_on", "yes"},        {"schema_version", "4"},          {"pages_bucket", "0"}};
  EXPECT_EQ(client->scope.tags, tags);
  ASSERT_TRUE(client->scope.user && client->scope.user->id);
  EXPECT_EQ(*client->scope.user->id, telemetry().installationId());
  EXPECT_TRUE(InstallIdStore::isValid(*client->scope.user->id));
}

TEST_F(TelemetryTest, DiagnosticsOffAtStartClosesAndWipes) {
  prefs->values["telemetry_diagnostics_enabled"] = "false";
  writeStoreFile();
  initialize();
  EXPECT_EQ(client->starts, 0);
  EXPECT_FALSE(client->running);
  EXPECT_FALSE(reporter->enabled());
  // The store goes even though the client was never started in this run: what an earlier run
  // queued must not wait for a later one.
  EXPECT_FALSE(std::filesystem::exists(options->storePath()));
  EXPECT_EQ(client->scopeUpdates, 0);
}

// The counterpart of the wipe: with diagnostics on, reports still waiting from the last run must
// survive the start.
TEST_F(TelemetryTest, DiagnosticsOnAtStartKeepsTheQueue) {
  writeStoreFile();
  initialize();
  EXPECT_TRUE(std::filesystem::exists(options->storePath() / "envelopes" / "queued.envelope"));
}

TEST_F(TelemetryTest, SwitchingOffClosesWipesAndStaysOff) {
  initialize();
  // Written after the start, so it is the switch and not initialize() that has to remove it.
  writeStoreFile();
  awaitTask(telemetry().setDiagnosticsEnabled(false));
  EXPECT_EQ(prefs->values["telemetry_diagnostics_enabled"], "false");
  EXPECT_FALSE(telemetry().settings().diagnosticsEnabled);
  EXPECT_FALSE(client->running);
  EXPECT_EQ(client->starts, 1);
  EXPECT_FALSE(std::filesystem::exists(options->storePath()));
  // Compares identity: while off, callers get the one shared span that does nothing, and so need
  // no check of their own.
  EXPECT_TRUE(telemetry().startTrace(PerfTrace::pageOpen) == NoopPerfSpan::instance());

  awaitTask(telemetry().setDiagnosticsEnabled(true));
  EXPECT_EQ(prefs->values["telemetry_diagnostics_enabled"], "true");
  EXPECT_TRUE(client->running);
  // Switching on again really starts the client a second time instead of reusing a closed one.
  EXPECT_EQ(client->starts, 2);
}

TEST_F(TelemetryTest, ResetIdentityGivesANewIdAndForgetsFingerprintsButNotTheCount) {
  initialize();
  const auto before = telemetry().installationId();
  // Fills the gate with one fingerprint and a count of 1, so the reset has something to forget and
  // something to keep.
  telemetry().reportError(ErrorReport{"platform", "E", std::nullopt, "", true});
  ASSERT_EQ(telemetry().reportGate().fingerprintCount(), 1u);
  writeStoreFile();

  awaitTask(telemetry().resetIdentity());
  const auto after = telemetry().installationId();
  EXPECT_NE(before, after);
  EXPECT_TRUE(InstallIdStore::isValid(after));
  EXPECT_EQ(telemetry().reportGate().fingerprintCount(), 0u);
  // The count must outlast the reset, or a new identity would also hand out a new daily allowance.
  EXPECT_EQ(telemetry().reportGate().dailyCount()->count, 1);
  EXPECT_EQ(client->closes, 1);
  // The client is closed once and started again around the change, so what was queued under the
  // old id is wiped and the scope carries the new one.
  EXPECT_EQ(client->starts, 2);
  EXPECT_TRUE(client->running);
  EXPECT_FALSE(std::filesystem::exists(options->storePath() / "envelopes"));
  EXPECT_EQ(*client->scope.user->id, after);
}

TEST_F(TelemetryTest, ClientFailuresBecomeOneWarningEachAndStartGoesOn) {
  // Both steps are set to fail, yet the first start logs a single warning.
  client->failStart = true;
  client->failScope = true;
  initialize();
  EXPECT_EQ(log->codes("telemetry"), std::vector<std::string>({"warning sdk_failed"}));
  EXPECT_TRUE(reporter->enabled());  // the step after the failed one still ran

  client->failStart = false;
  // The client now starts, but setting the scope still fails, which accounts for the second
  // warning.
  awaitTask(telemetry().start());
  EXPECT_EQ(log->codes("telemetry"), std::vector<std::string>({"warning sdk_failed", "warning sdk_failed"}));
}

// These four exist only for their addresses, which tell whose handler is installed; their bodies
// are not meant to run.
void ourTerminate() { std::abort(); }
void clientTerminate() { std::abort(); }
void ourMessages(QtMsgType, const QMessageLogContext&, const QString&) {}
void clientMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

TEST_F(TelemetryTest, TheClientNeverKeepsTheProcessHandlers) {
  const auto previousTerminate = std::set_terminate(ourTerminate);
  const auto previousMessages = qInstallMessageHandler(ourMessages);
  // Plays a client that takes over both process-wide handlers while it starts.
  client->duringStart = [] {
    std::set_terminate(clientTerminate);
    qInstallMessageHandler(clientMessages);
  };
  for (bool fail : {false, true}) {
    // Closing first makes initialize() start the client again in the second round, where the start
    // throws. The handlers must be put back on that path as well.
    options->close();
    client->failStart = fail;
    if (fail) {
      EXPECT_THROW(options->initialize(), std::runtime_error);
    } else {
      options->initialize();
    }
    EXPECT_EQ(options->isInitialized(), !fail);
    EXPECT_EQ(std::get_terminate(), &ourTerminate);
    // Installing is the way to read the current handler: the call returns the one it replaces.
    EXPECT_EQ(qInstallMessageHandler(ourMessages), &ourMessages);
  }
  // The handlers belong to the whole process, so the earlier ones are put back for the tests that
  // follow.
  std::set_terminate(previousTerminate);
  qInstallMessageHandler(previousMessages);
}

TEST_F(TelemetryTest, AFailureWhileLoggingAFailureIsDropped) {
  initialize();
  int nested = 0;
  // Reports a new failure from inside the logging of the first. Without a guard the two would call
  // each other without end.
  DiagnosticLog::setTelemetryHook([&](const LogEntry&) {
    ++nested;
    telemetry().onSdkFailure(std::make_exception_ptr(std::runtime_error("again")));
  });
  const FileSystemError failure("x", 28);
  telemetry().onSdkFailure(std::make_exception_ptr(failure), std::string("stack"));
  DiagnosticLog::setTelemetryHook(nullptr);
  const auto entries = log->lines();
  ASSERT_EQ(entries.size(), 1u);
  // The code joins the fixed sdk_failed with the error's own code, built from 28.
  EXPECT_EQ(entries[0]["code"], "sdk_failed fs:28");
  EXPECT_EQ(entries[0]["stack"], "stack");
  // The hook ran for the outer entry only; the failure it raised produced no second entry.
  EXPECT_EQ(nested, 1);
  // The flag is cleared again: the next failure is logged.
  telemetry().onSdkFailure(std::make_exception_ptr(failure));
  EXPECT_EQ(log->entries().size(), 2u);
}

TEST_F(TelemetryTest, RefreshFailureIsLoggedAndLeavesTheScope) {
  initialize();
  const int updates = client->scopeUpdates;
  settingsSource->fail = true;
  awaitTask(telemetry().refreshContext());
  // The client keeps the context it had, since stale tags are more use than half-filled ones.
  EXPECT_EQ(client->scopeUpdates, updates);
  EXPECT_EQ(log->codes("telemetry"), std::vector<std::string>({"error -"}));
}

// Keeps the leading code word and, after it, a lower-case word with a colon. So open_probe fs:?
// and more loses its tail, write failed for a path keeps only write, and code Key:value keeps only
// code. A first word with a slash or a non-ASCII letter gives no message at all.
TEST_F(TelemetryTest, BreadcrumbMessagesAreCodeWordsOnly) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"sdk_failed", "sdk_failed"},
      {"wipe_failed fs:13", "wipe_failed fs:13"},
      {"sqlite:5", "sqlite:5"},
      {"open_probe fs:? and more", "open_probe fs:?"},
      {"write failed for /home/anna/x", "write"},
      {"Cannot open /home/anna", "Cannot"},
      {"/home/anna/notes.txt", std::nullopt},
      {"code Key:value", "code"},
      {"", std::nullopt},
      {"naïve", std::nullopt},
  };
  for (const auto& [code, expected] : cases) {
    LogEntry entry;
    entry.code = code;
    EXPECT_EQ(Telemetry::breadcrumbMessage(entry), expected) << code;
  }
  // Without a code the error's type stands in, but only as a plain qualified name; angle brackets
  // rule it out.
  LogEntry typeOnly;
  typeOnly.type = "vellumo::FileSystemError";
  EXPECT_EQ(Telemetry::breadcrumbMessage(typeOnly), "vellumo::FileSystemError");
  typeOnly.type = "std::vector<int>";
  EXPECT_EQ(Telemetry::breadcrumbMessage(typeOnly), std::nullopt);
}

TEST_F(TelemetryTest, LogEntriesBecomeBreadcrumbsFromAnyThreadWhileOn) {
  initialize();
  DiagnosticLog::setTelemetryHook([this](const LogEntry& e) { telemetry().onLogEntry(e); });
  DiagnosticLog::info("sync", "cycle_done");
  // Joined before the check, so the entry has surely been logged and only its delivery is pending.
  std::thread([] { DiagnosticLog::warn("search", "index_failed"); }).join();
  EXPECT_EQ(client->breadcrumbs.size(), 1u);  // the worker's is queued to this thread
  // The client is to be used from this thread alone, so the worker's entry arrives only when the
  // event loop runs.
  QCoreApplication::processEvents();
  ASSERT_EQ(client->breadcrumbs.size(), 2u);
  EXPECT_EQ(client->breadcrumbs[0].category, "sync");
  EXPECT_EQ(client->breadcrumbs[0].message, "cycle_done");
  EXPECT_EQ(client->breadcrumbs[0].data, nlohmann::json({{"source", "vellumo"}}));
  EXPECT_EQ(client->breadcrumbs[0].timestamp, clock.now());
  EXPECT_EQ(client->breadcrumbs[1].category, "search");

  client->failBreadcrumb = true;
  DiagnosticLog::info("sync", "swallowed");  // a failing client never reaches the logger

  client->failBreadcrumb = false;
  awaitTask(telemetry().setDiagnosticsEnabled(false));
  DiagnosticLog::info("sync", "not_kept");
  // Still two: neither the entry that met a failing client nor the one logged after switching off
  // was added.
  EXPECT_EQ(client->breadcrumbs.size(), 2u);
}

TEST_F(TelemetryTest, ReportsPassTheGateAndPersistTheDailyCount) {
  // 10:00 UTC is 11:00 in the fixture's zone, the same date, so the count is stored under
  // 2026-03-04.
  clock.set(std::chrono::sys_days{std::chrono::year{2026} / 3 / 4} + std::chrono::hours(10));
  initialize();
  const PlatformError error("denied", "no");
  telemetry().reportError("platform", std::make_exception_ptr(error), std::string("#0 vellumo/f+0x1 in m"));
  ASSERT_EQ(client->events.size(), 1u);
  const auto& [event, hint] = client->events[0];
  EXPECT_EQ(event.level, crash_report::EventLevel::fatal);
  ASSERT_EQ(event.exceptions.size(), 1u);
  EXPECT_EQ(event.exceptions[0].type, "vellumo::PlatformError");
  // The exception's message, no, is left out; the value is made from the code denied.
  EXPECT_EQ(event.exceptions[0].value, "platform:denied");
  EXPECT_EQ(event.exceptions[0].mechanism->type, "platform");
  EXPECT_EQ(event.exceptions[0].mechanism->handled, false);
  ASSERT_EQ(event.exceptions[0].frames.size(), 1u);
  EXPECT_EQ(event.exceptions[0].frames[0].function, "vellumo/f+0x1");
  // Marks the event as one of our own reports, which sets it apart from events the client captures
  // by itself.
  ASSERT_TRUE(hint.values.count(CrashReportScrubber::kReportHint));
  EXPECT_EQ(prefs->values["telemetry_daily_count"], "2026-03-04:1");

  // Repeated: nothing sent, the count is unchanged and not written again.
  const int writes = prefs->writeCount;
  telemetry().reportError("platform", std::make_exception_ptr(error), std::string("#0 vellumo/f+0x1 in m"));
  EXPECT_EQ(client->events.size(), 1u);
  EXPECT_EQ(prefs->writeCount, writes);

  // The last field says whether the error was fatal: false gives the level error, where the report
  // above got fatal.
  telemetry().reportError(ErrorReport{"ui", "Other", std::nullopt, "", false});
  ASSERT_EQ(client->events.size(), 2u);
  EXPECT_EQ(client->events[1].first.level, crash_report::EventLevel::error);
  EXPECT_EQ(prefs->values["telemetry_daily_count"], "2026-03-04:2");
}

TEST_F(TelemetryTest, DailyCountSurvivesARestartAndItsWriteFailureIsLogged) {
  clock.set(std::chrono::sys_days{std::chrono::year{2026} / 3 / 4} + std::chrono::hours(10));
  // 20 is the daily limit, so the restored count alone must refuse the first report of this run.
  prefs->values["telemetry_daily_count"] = "2026-03-04:20";
  initialize();
  const int writes = prefs->writeCount;
  telemetry().reportError(ErrorReport{"platform", "E", std::nullopt, "", true});
  EXPECT_TRUE(client->events.empty());
  EXPECT_EQ(prefs->writeCount, writes);  // the stored text did not change

  prefs->failingWrites.insert("telemetry_daily_count");
  // The next local day starts a new count, so the same report now passes. The event goes out even
  // though storing that count fails.
  clock.advance(std::chrono::hours(24));
  telemetry().reportError(ErrorReport{"platform", "E", std::nullopt, "", true});
  EXPECT_EQ(client->events.size(), 1u);  // the decision stands
  EXPECT_EQ(log->codes("telemetry"), std::vector<std::string>({"error -"}));
}

// Each restart is a new Telemetry that knows of earlier sessions only what
// they stored. Berlin's night to 2026-03-29 loses an hour: that local day
// ends at 22:00 UTC, where one at a fixed UTC+1 would end at 23:00.
TEST_F(TelemetryTest, TheDailyLimitSurvivesRestartsAndEndsAtLocalMidnightAcrossTheClockChange) {
  using namespace std::chrono;
  zone = QTimeZone("Europe/Berlin");
  ASSERT_TRUE(zone.isValid()) << "the time-zone database (tzdata) is missing";
  // Builds a moment in March 2026 from UTC parts, so the test's steps do not depend on the zone
  // they check.
  const auto utc = [](unsigned day, int hour, int minute = 0) {
    return sys_days{year{2026} / 3 / day} + hours(hour) + minutes(minute);
  };
  // Makes a new Telemetry on the same preferences and clock; gate and fingerprints start empty, so
  // only the stored count can hold back a report.
  const auto restart = [&] {
    auto next = std::make_unique<Telemetry>(
        Telemetry::Collaborators{prefs, setup, reporter, std::make_shared<TelemetryOption>(), ids, settingsSource},
        clock, zone);
    awaitTask(next->initialize());
    return next;
  };
  // Whether the report was sent.
  const auto report = [&](Telemetry& t, const std::string& type) {
    const auto before = client->events.size();
    t.reportError(ErrorReport{"platform", type, std::nullopt, "", true});
    return client->events.size() > before;
  };
  const char* key = "telemetry_daily_count";

  // One below the limit: A takes the twentieth place and B is refused.
  prefs->values[key] = "2026-03-28:19";
  clock.set(utc(28, 22, 30));  // 23:30 CET
  auto session = restart();
  EXPECT_TRUE(report(*session, "A"));
  EXPECT_EQ(prefs->values[key], "2026-03-28:20");
  EXPECT_FALSE(report(*session, "B"));

  session = restart();
  clock.set(utc(28, 22, 59));
  EXPECT_FALSE(report(*session, "B"));
  EXPECT_EQ(prefs->values[key], "2026-03-28:20");
  clock.set(utc(28, 23, 0));  // 00:00 CET
  // B was refused twice before, but a refused report must not count as a repeat, so it is sent
  // once the new day begins.
  EXPECT_TRUE(report(*session, "B"));
  EXPECT_EQ(prefs->values[key], "2026-03-29:1");

  clock.set(utc(29, 1, 30));  // 03:30 CEST
  // C1 to C19 with B make 20. The types differ because a repeated one would be dropped as a
  // duplicate and not counted.
  for (int i = 1; i < 20; ++i) EXPECT_TRUE(report(*session, std::string("C").append(std::to_string(i)))) << i;
  EXPECT_FALSE(report(*session, "D"));
  EXPECT_EQ(prefs->values[key], "2026-03-29:20");

  session = restart();
  clock.set(utc(29, 21, 59));  // 23:59 CEST
  EXPECT_FALSE(report(*session, "D"));
  // The last step is one minute long: at 21:59 UTC the day is still full, at 22:00 it is the 30th
  // and the count restarts at 1.
  clock.set(utc(29, 22, 0));  // 00:00 CEST
  EXPECT_TRUE(report(*session, "D"));
  EXPECT_EQ(prefs->values[key], "2026-03-30:1");
}

TEST_F(TelemetryTest, UnreadableDailyCountStartsEmpty) {
  prefs->failingReads.insert("telemetry_daily_count");
  initialize();
  // No count at all, rather than a zero for today, until the first report is decided.
  EXPECT_FALSE(telemetry().reportGate().dailyCount());
  EXPECT_EQ(log->codes("telemetry").size(), 1u);
  // Losing this one value is not a reason to switch diagnostics off, unlike a store whose settings
  // cannot be read.
  EXPECT_TRUE(telemetry().settings().diagnosticsEnabled);
}

TEST_F(TelemetryTest, NothingIsDecidedCountedOrSentWithDiagnosticsOff) {
  prefs->values["telemetry_diagnostics_enabled"] = "false";
  initialize();
  const int writes = prefs->writeCount;
  telemetry().reportError(ErrorReport{"platform", "E", std::nullopt, "", true});
  EXPECT_TRUE(client->events.empty());
  // The gate was never asked, so a report made while off neither uses up the day's allowance nor
  // leaves a fingerprint.
  EXPECT_FALSE(telemetry().reportGate().dailyCount());
  EXPECT_EQ(prefs->writeCount, writes);
}

TEST_F(TelemetryTest, SendFailureIsOneWarningAndCountsAsSent) {
  initialize();
  client->failCapture = true;
  telemetry().reportError(ErrorReport{"platform", "E", std::nullopt, "", true});
  // The report is counted although capturing failed, so a client that keeps failing still runs
  // into the daily limit.
  EXPECT_EQ(telemetry().reportGate().dailyCount()->count, 1);
  EXPECT_EQ(log->codes("telemetry"), std::vector<std::string>({"warning sdk_failed"}));
}

TEST_F(TelemetryTest, SnapshotFeedsTheContextAndItsFailureIsLogged) {
  initialize();
  bool signedIn = true;
  bool fail = false;
  // Takes the page and collection counts from a task and the signed-in state from a plain
  // function, both asked when record() runs.
  TelemetrySnapshot snapshot(
      telemetry(),
      [&]() -> QCoro::Task<PageAndCollectionCounts> {
        if (fail) throw std::runtime_error("store closed");
        co_return PageAndCollectionCounts{1001, 3};
      },
      [&] { return signedIn; });
  awaitTask(snapshot.record());
  EXPECT_EQ(telemetry().usageSnapshot(), (UsageSnapshot{true, 1001, 3}));
  EXPECT_EQ(client->scope.tags["sync_on"], "yes");
  // Only the bucket leaves as a tag: the exact 1001 stays in the snapshot and becomes 1000+.
  EXPECT_EQ(client->scope.tags["pages_bucket"], "1000+");

  fail = true;
  awaitTask(snapshot.record());
  // A failed count leaves the last good snapshot in place instead of resetting it to zero.
  EXPECT_EQ(telemetry().usageSnapshot(), (UsageSnapshot{true, 1001, 3}));
  EXPECT_EQ(log->codes("telemetry"), std::vector<std::string>({"error -"}));
}

}  // namespace
}  // namespace vellumo
