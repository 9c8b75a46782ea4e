// Telemetry over the real crash-report client, delivering to a service on
// 127.0.0.1: what arrives there is exactly what may leave the computer.
#include <gtest/gtest.h>

#include <QTest>

#include "log/coded_error.h"
#include "diagnostics/telemetry.h"
#include "loopback_crash_service.h"
#include "platform/crash_report/envelope.h"
#include "platform/crash_report/local_crash_report_client.h"
#include "support/await_task.h"
#include "support/fake_preference_store.h"
#include "support/manual_time.h"
#include "support/temp_folder.h"
#include "telemetry_fixture.h"

namespace vellumo {
namespace {

using nlohmann::json;
using testing::awaitTask;

// Joins a real Telemetry and the real client to a service inside the test process. Stored
// preferences and the service's status codes must be set before build(), because build() already
// initializes Telemetry, which reads them and may start the client.
class TelemetryDeliveryTest : public ::testing::Test {
 protected:
  // The order matters: the sink comes first so that start-up entries are recorded, the hook is set
  // only once there is a Telemetry to call, and initialize() is awaited so that a test begins with
  // the client's state settled. An empty endpoint leaves nowhere to deliver to.
  void build(const std::string& endpoint) {
    DiagnosticLog::attachSink(log);
    folders = std::make_shared<AppFolders>(temp / "support");
    // Always sampled, so that the one trace of a test is sent.
    client = std::make_shared<crash_report::LocalCrashReportClient>(clock, timers,
                                                                     crash_report::LocalCrashReportClient::TransportFactory(),
                                                                     [] { return 0.0; });
    // The options object is shared by the setup and the reporter, so both work on the one client
    // that the tests also reach directly.
    auto options = std::make_shared<CrashReportOptions>(folders, client, endpoint);
    ids = std::make_shared<InstallIdStore>([this] { return temp / "support"; });
    auto setup = std::make_shared<CrashReportSetup>(options, ids, clock);
    telemetry = std::make_unique<Telemetry>(
        Telemetry::Collaborators{prefs, setup, std::make_shared<CrashReporter>(options),
                                 std::make_shared<TelemetryOption>(), ids, settings},
        clock, QTimeZone(0));
    // The hook keeps a raw this, so the destructor has to clear it before the members go.
    DiagnosticLog::setTelemetryHook([this](const LogEntry& e) { telemetry->onLogEntry(e); });
    awaitTask(telemetry->initialize());
  }
  ~TelemetryDeliveryTest() override {
    // The destructor's body runs before the members are destroyed, so no log entry can reach a
    // Telemetry that is already gone.
    DiagnosticLog::setTelemetryHook(nullptr);
    DiagnosticLog::attachSink(nullptr);
  }
  // Waits in real time, not on the manual clock, since the deliveries go over a real socket. With
  // expected at 0 the first wait ends at once and only the 50 ms remain to catch an unwanted
  // arrival. The result holds whatever came, even more than expected, so callers must check the
  // size.
  std::vector<json> payloads(std::size_t expected) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.received.size() >= expected; }, 5000));
    QTest::qWait(50);  // anything more would have arrived by now
    std::vector<json> out;
    // Takes the first item of each envelope as the JSON payload; an envelope without items makes
    // at() throw, which fails the test.
    for (const auto& r : service.received) out.push_back(json::parse(crash_report::Envelope::parse(r.body)->items.at(0).payload));
    return out;
  }
  // A queue folder that was never made counts as empty, so the check also works when the client
  // wrote nothing at all.
  bool envelopesOnDisk() {
    const auto queue = folders->supportFolder() / "crash_reports" / "envelopes";
    return std::filesystem::exists(queue) && !std::filesystem::is_empty(queue);
  }

  testing::TempFolder temp;
  // Declared before the timers, which are built on it. Members are destroyed in reverse order, so
  // Telemetry goes first and the clock, the service and the temporary folder outlast it.
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  testing::LoopbackCrashService service;
  std::shared_ptr<testing::RecordingLogSink> log = std::make_shared<testing::RecordingLogSink>();
  std::shared_ptr<testing::FakePreferenceStore> prefs = std::make_shared<testing::FakePreferenceStore>();
  std::shared_ptr<testing::FakeSettingsSource> settings = std::make_shared<testing::FakeSettingsSource>();
  std::shared_ptr<AppFolders> folders;
  std::shared_ptr<crash_report::LocalCrashReportClient> client;
  std::shared_ptr<InstallIdStore> ids;
  std::unique_ptr<Telemetry> telemetry;
};

TEST_F(TelemetryDeliveryTest, AnUncaughtErrorArrivesOnceAndScrubbed) {
  build(service.endpoint());
  DiagnosticLog::warn("sync", "push_failed");
  // Free text with a path in it: only its first word, Cannot, may survive as the breadcrumb's
  // message, as checked below.
  DiagnosticLog::info("search", "Cannot open /home/anna/secret notes.txt");
  const FileSystemError error("Cannot open /home/anna/secret.txt", 13);
  const std::string stack = "#0 vellumo/_ZN7vellumo1fEv+0x1 in /home/anna/lib/libvellumo-app.so : vellumo::f()\n";
  telemetry->reportError("platform", std::make_exception_ptr(error), stack);
  telemetry->reportError("platform", std::make_exception_ptr(error), stack);  // repeated
  client->captureEvent({}, {});  // the client's own: no report, never leaves

  const auto events = payloads(1);
  // Three captures were made, but the repeat and the client's own event are dropped, which leaves
  // one.
  ASSERT_EQ(events.size(), 1u);
  const auto& e = events[0];
  EXPECT_EQ(e["level"], "fatal");
  EXPECT_EQ(e["release"], "vellumo-desktop@0.2.0+2");
  EXPECT_EQ(e["environment"], "production");
  const auto& ex = e["exception"]["values"][0];
  EXPECT_EQ(ex["type"], "vellumo::FileSystemError");
  // The value is the error's code built from 13, not its message, which holds a path.
  EXPECT_EQ(ex["value"], "fs:13");
  EXPECT_EQ(ex["mechanism"]["type"], "platform");
  // The home folder, user name included, is cut to a tilde while the rest of the library's path
  // stays usable.
  EXPECT_EQ(ex["stacktrace"]["frames"][0]["package"], "~/lib/libvellumo-app.so");
  // Compares the whole user object, so an added field such as an address would fail here too.
  EXPECT_EQ(e["user"], json({{"id", ids->getId()}}));
  EXPECT_EQ(e["tags"]["platform"], "linux");
  EXPECT_EQ(e["tags"].size(), 8u);
  EXPECT_FALSE(e["contexts"]["device"].contains("name"));
  const auto crumbs = e["breadcrumbs"]["values"];
  ASSERT_EQ(crumbs.size(), 2u);
  EXPECT_EQ(crumbs[0]["category"], "sync");
  EXPECT_EQ(crumbs[0]["message"], "push_failed");
  EXPECT_EQ(crumbs[1]["message"], "Cannot");
  // Searches the whole serialized event, so a leak in a field that no line above looks at is found
  // as well.
  EXPECT_EQ(e.dump().find("anna"), std::string::npos) << e.dump();
  EXPECT_EQ(e.dump().find("secret"), std::string::npos);
}

// A failed import of a file into a page, with a token in play, told through
// every way a failure reaches the service: the errors' messages, the log
// entries that become breadcrumbs, the stack and a trace of the page.
TEST_F(TelemetryDeliveryTest, NoUserContentLeaves) {
  build(service.endpoint());
  const std::string title = "Quarterly plan for Mira";
  const std::string block = "call the bank about the mortgage";
  const std::string file = "Mira-passport.pdf";
  const std::string token = "vlm_tok_9f8e7d6c5b4a3210fedcba98";
  const FileSystemError unreadable("Cannot read /home/mira/Documents/" + file + " into \"" + title + "\"", 2);
  const std::runtime_error rejected("Block \"" + block + "\" rejected with " + token);
  const PlatformError denied("denied", "Keychain refused " + token + " for " + file);
  DiagnosticLog::warn("import", "read_failed", std::make_exception_ptr(unreadable));
  DiagnosticLog::record("editor", rejected);
  DiagnosticLog::warn("account", "token_refused", std::make_exception_ptr(denied));
  auto trace = telemetry->startTrace(PerfTrace::pageOpen);
  // Gives the trace a length of 40 ms on the manual clock before it ends.
  clock.advance(std::chrono::milliseconds(40));
  trace->finish(PerfOutcome::error);
  const std::string stack =
      "#0 vellumo/_ZN7vellumo6Import4readEv+0x1 in /home/mira/.local/lib/libvellumo-app.so : vellumo::Import::read()\n";
  telemetry->reportError("import", std::make_exception_ptr(unreadable), stack);
  telemetry->reportError("editor", std::make_exception_ptr(rejected), stack);
  telemetry->reportError("account", std::make_exception_ptr(denied), std::nullopt);

  // Three reports and one trace make four envelopes.
  const auto arrived = payloads(4);
  ASSERT_EQ(arrived.size(), 4u);
  // Picks an event by its content, because the trace has no exception and may arrive at any place
  // in the order.
  const auto crumbs = std::find_if(arrived.begin(), arrived.end(), [](const json& e) { return e.contains("exception"); });
  ASSERT_NE(crumbs, arrived.end());
  // One breadcrumb for each of the three entries logged before the first report; the reports
  // themselves add none.
  EXPECT_EQ((*crumbs)["breadcrumbs"]["values"].size(), 3u);  // the failures were told, without their content
  // Goes through the raw bodies and not the parsed payloads, so the envelope's headers are
  // searched too.
  for (const auto& received : service.received) {
    const auto body = QString::fromStdString(received.body);
    // The fragments catch a partial leak: a title cut after its first word would no longer match
    // the full title, but would still match Quarterly.
    for (const auto& word : {title, block, file, token, std::string("mira"), std::string("Quarterly"),
                             std::string("mortgage"), std::string("passport"), std::string("vlm_tok")}) {
      EXPECT_FALSE(body.contains(QString::fromStdString(word), Qt::CaseInsensitive)) << word << " in " << received.body;
    }
  }
}

TEST_F(TelemetryDeliveryTest, OurTracesArriveWithBucketLabels) {
  build(service.endpoint());
  auto trace = telemetry->startTrace(PerfTrace::backupCreate);
  clock.advance(std::chrono::milliseconds(120));
  // 10485761 is 10 * 1024 * 1024 + 1, one byte past 10 MB, and so the smallest size labelled
  // 11-100mb.
  trace->finish(PerfOutcome::ok, {{PerfAttribute::encrypted, YesNo::yes}, {PerfAttribute::sizeBucket, sizeBucket(10485761)}});
  // A transaction started on the client itself and not through Telemetry must be dropped, so one
  // trace arrives and not two.
  client->startTransaction("http.request", "http", "auto")->finish(crash_report::SpanStatus::ok);

  const auto traces = payloads(1);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0]["transaction"], "backup_create");
  EXPECT_EQ(traces[0]["contexts"]["trace"]["data"], json({{"encrypted", "yes"}, {"size_bucket", "11-100mb"}}));
  EXPECT_EQ(traces[0]["contexts"]["trace"]["status"], "ok");
}

TEST_F(TelemetryDeliveryTest, NothingLeavesWithDiagnosticsOff) {
  // Stored before build(), so diagnostics are off from the very start.
  prefs->values["telemetry_diagnostics_enabled"] = "false";
  build(service.endpoint());
  telemetry->reportError("platform", std::make_exception_ptr(std::runtime_error("x")), std::nullopt);
  telemetry->startTrace(PerfTrace::appStart)->finish();
  DiagnosticLog::warn("sync", "push_failed");
  EXPECT_TRUE(payloads(0).empty());
  EXPECT_FALSE(envelopesOnDisk());
}

TEST_F(TelemetryDeliveryTest, NothingLeavesWithoutAnEndpoint) {
  build("");
  // Shows that the silence below comes from the missing endpoint and not from a client that was
  // never started.
  EXPECT_TRUE(client->isRunning());
  telemetry->reportError("platform", std::make_exception_ptr(std::runtime_error("x")), std::nullopt);
  telemetry->startTrace(PerfTrace::appStart)->finish();
  EXPECT_TRUE(payloads(0).empty());
  EXPECT_FALSE(envelopesOnDisk());
}

TEST_F(TelemetryDeliveryTest, SwitchingOffDeletesWhatWaitsOffline) {
  // The service answers with 503, so the envelope is received once yet has to wait on disk for
  // another try.
  service.statuses = {QHttpServerResponder::StatusCode::ServiceUnavailable};
  build(service.endpoint());
  telemetry->reportError("platform", std::make_exception_ptr(std::runtime_error("x")), std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.received.size() == 1; }, 5000));
  // Arrival at the service comes before its answer reaches the client; the pause lets the client
  // deal with the 503 before the disk is checked.
  QTest::qWait(50);
  EXPECT_TRUE(envelopesOnDisk());
  awaitTask(telemetry->setDiagnosticsEnabled(false));
  EXPECT_FALSE(envelopesOnDisk());
  // A retry still scheduled within the hour would fire now; the count of one shows that switching
  // off left nothing to send.
  timers.advance(std::chrono::hours(1));
  EXPECT_EQ(payloads(1).size(), 1u);
}

}  // namespace
}  // namespace vellumo
