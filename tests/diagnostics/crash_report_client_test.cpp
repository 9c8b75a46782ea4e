/*
 * Checks crash reporting from the envelope text format up to real HTTP posts. The client tests
 * swap the transport for one that records envelopes in a vector, and set the time and the sampling
 * draw by hand, so results are exact. The transport tests use a loopback HTTP service and a queue
 * folder on disk. Requests move there while the Qt event loop runs, hence the qWaitFor calls, and
 * retry delays pass by advancing manual timers. An envelope stays queued until the service has
 * taken or refused it.
 */
#include "platform/crash_report/local_crash_report_client.h"

#include <gtest/gtest.h>

#include <QTest>
#include <fstream>

#include "loopback_crash_service.h"
#include "platform/crash_report/crash_report_endpoint.h"
#include "platform/crash_report/envelope_queue.h"
#include "platform/crash_report/http_envelope_transport.h"
#include "support/manual_time.h"
#include "support/temp_folder.h"

namespace vellumo::crash_report {
namespace {

using nlohmann::json;
using testing::LoopbackCrashService;

// Stands in for the network by appending to a vector it does not own, so that vector must outlive
// the transport. Sending is immediate, with no queue, retry or event loop involved.
class RecordingTransport final : public EnvelopeTransport {
 public:
  explicit RecordingTransport(std::vector<Envelope>* sent) : sent_(sent) {}
  void send(const Envelope& envelope) override { sent_->push_back(envelope); }

 private:
  std::vector<Envelope>* sent_;
};

// Both at(0) and json::parse throw on bad input, so an envelope without items or with a malformed
// payload fails the test instead of yielding an empty body.
json payload(const Envelope& envelope) { return json::parse(envelope.items.at(0).payload); }

TEST(EnvelopeTest, HeaderThenOneHeaderAndPayloadLinePerItem) {
  Envelope envelope;
  envelope.header = {{"event_id", "abc"}};
  // The ü takes two bytes in UTF-8, so the second payload has nine characters but a length of 10:
  // lengths count bytes.
  envelope.items = {{"event", R"({"a":1})"}, {"transaction", R"({"b":"ü"})"}};
  const auto text = envelope.serialize();
  // Keys come out alphabetically because nlohmann::json sorts object keys; a changed key order in
  // the item headers would fail this exact comparison.
  EXPECT_EQ(text,
            "{\"event_id\":\"abc\"}\n"
            "{\"content_type\":\"application/json\",\"length\":7,\"type\":\"event\"}\n{\"a\":1}\n"
            "{\"content_type\":\"application/json\",\"length\":10,\"type\":\"transaction\"}\n{\"b\":\"ü\"}\n");
  const auto parsed = Envelope::parse(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->header, envelope.header);
  ASSERT_EQ(parsed->items.size(), 2u);
  EXPECT_EQ(parsed->items[1].payload, R"({"b":"ü"})");
  // The declared length of 99 runs past the two bytes that follow, so the whole parse fails rather
  // than returning a shortened payload.
  EXPECT_FALSE(Envelope::parse("{}\n{\"type\":\"event\",\"length\":99}\n{}\n"));
  EXPECT_FALSE(Envelope::parse("not json\n"));
}

TEST(CrashReportEndpointTest, AcceptsOnlyWellFormedEncryptedOrLoopbackAddresses) {
  const std::string key = "0123456789abcdef0123456789abcdef";
  const auto ok = CrashReportEndpoint::parse("https://" + key + "@o1.ingest.example.com/4501");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->publicKey, key);
  // The project number moves from the end of the address into the API path, and the key is left
  // out of the URL.
  EXPECT_EQ(ok->envelopeUrl.toString().toStdString(), "https://o1.ingest.example.com/api/4501/envelope/");
  // Plain http passes here because the host is loopback; the same scheme with a remote host is
  // among the refusals below.
  EXPECT_EQ(CrashReportEndpoint::parse("http://" + key + "@127.0.0.1:8080/7")->envelopeUrl.toString().toStdString(),
            "http://127.0.0.1:8080/api/7/envelope/");
  // Each entry breaks one rule: empty text, plain http to a remote host, a project that is not a
  // number, capitals in the key, a short key, a password after the key, a query string, and a
  // scheme other than http or https even on loopback.
  for (const std::string& bad : std::vector<std::string>{std::string(), "http://" + key + "@example.com/1", "https://" + key + "@example.com/x",
                                "https://ABCDEF0123456789abcdef0123456789@example.com/1",
                                "https://short@example.com/1", "https://" + key + ":secret@example.com/1",
                                "https://" + key + "@example.com/1?x=1", "ftp://" + key + "@127.0.0.1/1"}) {
    EXPECT_FALSE(CrashReportEndpoint::parse(bad)) << bad;
  }
}

TEST(EnvelopeQueueTest, OldestGiveWayToCountAndSize) {
  testing::TempFolder temp;
  EnvelopeQueue queue(temp / "q");
  // Pushing 55 drops the five oldest, e0 to e4. That leaves e5 to e54, listed by pending() from
  // oldest to newest.
  for (int i = 0; i < 55; ++i) ASSERT_TRUE(queue.push(std::string("e").append(std::to_string(i))));
  auto files = queue.pending();
  ASSERT_EQ(files.size(), EnvelopeQueue::kMaxEnvelopes);
  EXPECT_EQ(queue.read(files.front()), "e5");
  EXPECT_EQ(queue.read(files.back()), "e54");

  // One byte over the limit is refused through the return value, while an envelope of exactly
  // kMaxEnvelopeBytes, pushed next, is accepted.
  EXPECT_FALSE(queue.push(std::string(EnvelopeQueue::kMaxEnvelopeBytes + 1, 'x')));
  const std::string big(EnvelopeQueue::kMaxEnvelopeBytes, 'b');
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(queue.push(big));
  files = queue.pending();
  std::uintmax_t total = 0;
  for (const auto& f : files) total += std::filesystem::file_size(f);
  EXPECT_LE(total, EnvelopeQueue::kMaxTotalBytes);
  // The newest envelope must come through whole, so room is made from the old end and not by
  // cutting or refusing the latest one.
  EXPECT_EQ(queue.read(files.back())->size(), big.size());

  // A leftover temporary file of an interrupted write is never sent.
  std::ofstream(temp / "q" / "0000-x.envelope.tmp") << "half";
  EXPECT_EQ(queue.pending().size(), files.size());
}

// The client is the last member, so the clock, timers, vector and draw it refers to are built
// before it and destroyed after it. Keep it last when adding members.
class LocalClientTest : public ::testing::Test {
 protected:
  // Both lambdas capture the fixture and read it when called, so a test can change random after
  // start() and the next sampling decision uses the new value.
  LocalClientTest()
      : client(clock, timers, [this](const CrashReportClientOptions&) {
          return std::make_unique<RecordingTransport>(&sent);
        }, [this] { return random; }) {}

  CrashReportClientOptions options() {
    CrashReportClientOptions o;
    o.endpoint = "https://0123456789abcdef0123456789abcdef@example.com/1";
    o.environment = "production";
    o.release = "vellumo-desktop@0.2.0+2";
    o.dist = std::string(1, '2');
    // With a rate of 1.0 and the default draw of 0.5 traces are sampled; the sampling test lowers
    // the rate itself.
    o.tracesSampleRate = 1.0;
    o.maxBreadcrumbs = 64;
    o.storePath = temp.path();
    return o;
  }

  testing::TempFolder temp;
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  std::vector<Envelope> sent;
  double random = 0.5;
  LocalCrashReportClient client;
};

TEST_F(LocalClientTest, EventsCarryOptionsScopeAndTheNewestBreadcrumbs) {
  EXPECT_FALSE(client.captureEvent({}, {}));  // not started
  client.start(options());
  client.configureScope([](ClientScope& scope) {
    scope.tags["platform"] = "linux";
    scope.user = ReportUser{"id-1", {}, {}, {}};
  });
  // Six more than maxBreadcrumbs allows: of m0 to m69 the oldest, m0 to m5, fall out, so the list
  // runs from m6 to m69.
  for (int i = 0; i < 70; ++i) client.addBreadcrumb({clock.now(), "c", std::string("m").append(std::to_string(i)), {}, {}});

  CrashEvent event;
  event.exceptions.push_back({"T", "v", {}, Mechanism{"platform", false}, {}});
  const auto id = client.captureEvent(event, {});
  ASSERT_TRUE(id);
  ASSERT_EQ(sent.size(), 1u);
  // The returned id, the envelope header and the event body must all carry the same id.
  EXPECT_EQ(sent[0].header["event_id"], *id);
  EXPECT_EQ(sent[0].header["dsn"], options().endpoint);
  EXPECT_EQ(sent[0].items[0].type, "event");
  const auto body = payload(sent[0]);
  EXPECT_EQ(body["event_id"], *id);
  EXPECT_EQ(body["release"], "vellumo-desktop@0.2.0+2");
  EXPECT_EQ(body["dist"], "2");
  EXPECT_EQ(body["environment"], "production");
  // The test sets no level on the event, so this is the level an event gets by default.
  EXPECT_EQ(body["level"], "error");
  EXPECT_EQ(body["tags"], json({{"platform", "linux"}}));
  // The unset email, name and address must be left out altogether, not written as null, or this
  // exact comparison fails.
  EXPECT_EQ(body["user"], json({{"id", "id-1"}}));
  EXPECT_EQ(body["exception"]["values"][0]["mechanism"], json({{"handled", false}, {"type", "platform"}}));
  EXPECT_EQ(body["contexts"]["runtime"]["type"], "runtime");
  const auto& crumbs = body["breadcrumbs"]["values"];
  ASSERT_EQ(crumbs.size(), 64u);
  EXPECT_EQ(crumbs[0]["message"], "m6");
  EXPECT_EQ(crumbs[63]["message"], "m69");
  // The manual clock has not moved in this test, so the time is a fixed number of seconds.
  EXPECT_EQ(body["timestamp"], 1768478400.0);
}

TEST_F(LocalClientTest, HooksDecideWhatIsKeptAndSent) {
  auto o = options();
  // Returning nullopt discards the event. The hint is what decides here, so the same empty event
  // is dropped without "keep" and sent with it.
  o.beforeSend = [](CrashEvent e, const EventHint& hint) -> std::optional<CrashEvent> {
    if (!hint.values.count("keep")) return std::nullopt;
    e.tags["seen"] = "yes";
    return e;
  };
  o.beforeBreadcrumb = [](Breadcrumb b) -> std::optional<Breadcrumb> {
    if (b.category == "drop") return std::nullopt;
    return b;
  };
  client.start(o);
  client.addBreadcrumb({clock.now(), "drop", "x", {}, {}});
  client.addBreadcrumb({clock.now(), "keep", "y", {}, {}});
  // A discarded event gives the caller no id, just as an unstarted client does.
  EXPECT_FALSE(client.captureEvent({}, {}));
  EXPECT_TRUE(sent.empty());
  EventHint keep;
  keep.values["keep"] = 1;
  ASSERT_TRUE(client.captureEvent({}, keep));
  const auto body = payload(sent.at(0));
  EXPECT_EQ(body["tags"]["seen"], "yes");
  // The breadcrumb in category "drop" was turned away when added, so one of the two remains.
  EXPECT_EQ(body["breadcrumbs"]["values"].size(), 1u);
}

TEST_F(LocalClientTest, TracesSendTheirFinishedSpans) {
  auto o = options();
  int filtered = 0;
  o.beforeSendTransaction = [&](CrashEvent e) -> std::optional<CrashEvent> {
    ++filtered;
    return e;
  };
  client.start(o);
  auto trace = client.startTransaction("page_open", "vellumo.perf", "manual");
  ASSERT_FALSE(trace->isInactive());
  auto child = trace->startChild("blocks_load");
  // This span is still open when the trace finishes, so it is missing from the sent spans;
  // finishing it later neither adds it nor sends anything.
  auto late = trace->startChild("fts_query");
  clock.advance(std::chrono::milliseconds(40));
  child->setData("n", "0-50");
  child->finish(SpanStatus::ok);
  // Data set after finish() is ignored: the span is sent with "n" alone.
  child->setData("after", 1);
  trace->setData("blocks_bucket", "0-50");
  clock.advance(std::chrono::milliseconds(10));
  trace->finish(SpanStatus::unavailable);
  late->finish(SpanStatus::ok);
  // A second finish() has no effect. One envelope goes out, the hook runs once and the status
  // stays unavailable.
  trace->finish(SpanStatus::ok);

  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(filtered, 1);
  EXPECT_EQ(sent[0].items[0].type, "transaction");
  const auto body = payload(sent[0]);
  EXPECT_EQ(body["type"], "transaction");
  EXPECT_EQ(body["transaction"], "page_open");
  EXPECT_EQ(body["contexts"]["trace"]["op"], "vellumo.perf");
  EXPECT_EQ(body["contexts"]["trace"]["origin"], "manual");
  EXPECT_EQ(body["contexts"]["trace"]["status"], "unavailable");
  EXPECT_EQ(body["contexts"]["trace"]["data"], json({{"blocks_bucket", "0-50"}}));
  // The two advances of 40 ms and 10 ms make 0.05 s; the tolerance absorbs rounding of large epoch
  // seconds held as doubles.
  EXPECT_NEAR(body["timestamp"].get<double>() - body["start_timestamp"].get<double>(), 0.05, 1e-6);
  ASSERT_EQ(body["spans"].size(), 1u);
  EXPECT_EQ(body["spans"][0]["op"], "blocks_load");
  EXPECT_EQ(body["spans"][0]["data"], json({{"n", "0-50"}}));
  EXPECT_EQ(body["spans"][0]["parent_span_id"], body["contexts"]["trace"]["span_id"]);
  EXPECT_EQ(body["spans"][0]["trace_id"], body["contexts"]["trace"]["trace_id"]);
}

TEST_F(LocalClientTest, UnsampledStoppedOrClosedTracesSendNothing) {
  EXPECT_TRUE(client.startTransaction("a", "op", "manual")->isInactive());  // not started
  auto o = options();
  o.tracesSampleRate = 0.2;
  client.start(o);
  // The draw must be below the rate: 0.2 against 0.2 is not sampled, 0.19 is.
  random = 0.2;
  EXPECT_TRUE(client.startTransaction("a", "op", "manual")->isInactive());
  random = 0.19;
  auto trace = client.startTransaction("a", "op", "manual");
  EXPECT_FALSE(trace->isInactive());
  // The trace was sampled and active, yet closing the client first means its finish() sends
  // nothing.
  client.close();
  trace->finish(SpanStatus::ok);
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(client.isRunning());
  EXPECT_FALSE(client.captureEvent({}, {}));
}

TEST(LocalClientEndpointTest, NoEndpointQueuesAndSendsNothingAndABadOneFailsTheStart) {
  testing::TempFolder temp;
  testing::ManualClock clock;
  testing::ManualTimerSource timers(clock);
  LocalCrashReportClient client(clock, timers);
  CrashReportClientOptions o;
  o.storePath = temp / "store";
  client.start(o);
  EXPECT_TRUE(client.isRunning());
  // Without an endpoint the client still runs and hands out an id, so callers need no special
  // case, but nothing reaches the disk.
  EXPECT_TRUE(client.captureEvent({}, {}));
  client.startTransaction("app_start", "vellumo.perf", "manual")->finish(SpanStatus::ok);
  EXPECT_FALSE(std::filesystem::exists(temp / "store"));

  o.endpoint = "https://not-a-key@example.com/1";
  // The client is still running from the first start, so a failed restart must also leave it
  // stopped.
  EXPECT_THROW(client.start(o), std::invalid_argument);
  EXPECT_FALSE(client.isRunning());
}

class HttpTransportTest : public ::testing::Test {
 protected:
  // Dereferences the parsed endpoint unchecked, so pass a well-formed one. Every transport of a
  // test shares the same queue folder, which lets a later one take over what an earlier one left.
  std::unique_ptr<HttpEnvelopeTransport> transport(const std::string& endpoint) {
    return std::make_unique<HttpEnvelopeTransport>(*CrashReportEndpoint::parse(endpoint), temp / "queue", timers);
  }
  Envelope envelope(const std::string& id) {
    Envelope e;
    e.header = {{"event_id", id}};
    e.items = {{"event", json{{"event_id", id}}.dump()}};
    return e;
  }
  // Opens the folder afresh and counts the files, so it reports what is on disk and not what a
  // transport holds in memory.
  std::size_t queued() { return EnvelopeQueue(temp / "queue").pending().size(); }

  testing::TempFolder temp;
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  LoopbackCrashService service;
};

TEST_F(HttpTransportTest, PostsTheEnvelopeToTheProjectWithTheKey) {
  ASSERT_NE(service.port(), 0);
  auto t = transport(service.endpoint("42"));
  t->send(envelope("e1"));
  // Arrival at the service is not enough: the transport must also have handled the reply before
  // the queue can be checked as empty.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !service.received.empty() && !t->isBusy(); }, 5000));
  const auto& got = service.received[0];
  EXPECT_EQ(got.path, "/api/42/envelope/");
  EXPECT_NE(got.auth.find("sentry_key=0123456789abcdef0123456789abcdef"), std::string::npos);
  EXPECT_EQ(got.contentType, "application/x-sentry-envelope");
  const auto parsed = Envelope::parse(got.body);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->header["event_id"], "e1");
  EXPECT_EQ(json::parse(parsed->items.at(0).payload)["event_id"], "e1");
  EXPECT_EQ(queued(), 0u);
}

TEST_F(HttpTransportTest, BusyServiceKeepsTheQueueUntilTheRetry) {
  // One status is scripted, for the first request; the requests after it succeed.
  service.statuses = {QHttpServerResponder::StatusCode::ServiceUnavailable};
  auto t = transport(service.endpoint());
  t->send(envelope("e1"));
  t->send(envelope("e2"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.received.size() == 1 && !t->isBusy(); }, 5000));
  // After the refusal of e1 the transport does not go on to e2: both stay queued behind a single
  // retry timer.
  EXPECT_EQ(queued(), 2u);
  EXPECT_EQ(timers.pendingCount(), 1u);

  timers.advance(HttpEnvelopeTransport::kFirstRetry);
  // One failed request plus the two resent envelopes makes three, and e1 still goes before e2.
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.received.size() == 3 && !t->isBusy(); }, 5000));
  EXPECT_EQ(queued(), 0u);
  EXPECT_EQ(Envelope::parse(service.received[1].body)->header["event_id"], "e1");
  EXPECT_EQ(Envelope::parse(service.received[2].body)->header["event_id"], "e2");
}

TEST_F(HttpTransportTest, TheServicesRetryAfterSetsTheDelay) {
  service.statuses = {QHttpServerResponder::StatusCode::TooManyRequests};
  service.retryAfter = "5";
  auto t = transport(service.endpoint());
  t->send(envelope("e1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.received.size() == 1 && !t->isBusy(); }, 5000));
  timers.advance(std::chrono::milliseconds(4999));
  // Turns the event loop so that a request sent too early would have time to arrive and be
  // counted. The header's 5 means seconds: 4999 ms is too soon, and one more millisecond triggers
  // the retry.
  QTest::qWait(20);
  EXPECT_EQ(service.received.size(), 1u);
  timers.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.received.size() == 2 && !t->isBusy(); }, 5000));
  EXPECT_EQ(queued(), 0u);
}

TEST_F(HttpTransportTest, OfflineEnvelopesWaitOnDiskForTheNextRun) {
  quint16 deadPort = 0;
  {
    // Starting and destroying a service yields a port number on which nothing listens any more.
    LoopbackCrashService gone;
    deadPort = gone.port();
  }
  const std::string offline =
      "http://0123456789abcdef0123456789abcdef@127.0.0.1:" + std::to_string(deadPort) + "/42";
  {
    auto t = transport(offline);
    t->send(envelope("e1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t->isBusy(); }, 5000));
    EXPECT_EQ(queued(), 1u);
  }
  // No send() follows: a new transport picks up the queued files by itself and posts them to its
  // own endpoint.
  auto next = transport(service.endpoint());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !service.received.empty() && !next->isBusy(); }, 5000));
  EXPECT_EQ(Envelope::parse(service.received[0].body)->header["event_id"], "e1");
  EXPECT_EQ(queued(), 0u);
}

TEST_F(HttpTransportTest, RefusedEnvelopesAreDropped) {
  service.statuses = {QHttpServerResponder::StatusCode::BadRequest};
  auto t = transport(service.endpoint());
  t->send(envelope("bad"));
  t->send(envelope("good"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.received.size() == 2 && !t->isBusy(); }, 5000));
  EXPECT_EQ(queued(), 0u);
  // A refused envelope is not tried again, so "good" follows without a retry timer; compare the
  // busy service above, which stops the queue.
  EXPECT_EQ(timers.pendingCount(), 0u);
}

}  // namespace
}  // namespace vellumo::crash_report
