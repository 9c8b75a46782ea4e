/*
 * Checks the client's end of the change feed: how frames are read, and how a connection opens,
 * pings, backs off, reconnects and stops. The fixture points a FeedConnection at a fake service or
 * at a local server that misbehaves, and its handlers append to lists that the tests read. Sockets
 * are real and need the event loop, so tests wait with eventually(), while pings and reconnections
 * follow a manual clock that timers.advance() moves. A test therefore lets the loop reach a state
 * first and only then advances the clock.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <functional>
#include <memory>

#include "account/account_api_client.h"
#include "scripted_credentials.h"
#include "support/await_task.h"
#include "support/fake_sync_service.h"
#include "support/manual_time.h"
#include "support/recording_log_sink.h"
#include "sync/wire/feed_connection.h"
#include "sync/wire/sync_api.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::FakeSyncService;

// Runs the event loop until `done` holds, for 30 s at most.
bool eventually(const std::function<bool()>& done) {
  // This measures real time, apart from the fixture's manual clock, so waiting here never brings a
  // ping or a reconnection closer.
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  // Asked once more after the loop, so a timeout comes back as false and the caller's assertion
  // fails instead of hanging.
  return done();
}

// A frame counts only if it is the bare word pong, or an object of a known type with whole numbers
// for seq and server_time. The schema version is optional: when it is missing or is a text, the
// hello is kept and the version reads as 0.
TEST(FeedMessageTest, ReadsHelloChangedAndPongAndNothingElse) {
  using Kind = FeedMessage::Kind;
  struct Case {
    QString frame;
    std::optional<FeedMessage> message;
  };
  const std::vector<Case> cases = {
      {"pong", FeedMessage{Kind::pong, 0, 0}},
      {R"({"type":"hello","seq":12,"server_time":5,"max_schema_version":2})", FeedMessage{Kind::hello, 12, 2}},
      {R"({"type":"hello","seq":12,"server_time":5})", FeedMessage{Kind::hello, 12, 0}},
      {R"({"type":"hello","seq":12,"server_time":5,"max_schema_version":"2"})", FeedMessage{Kind::hello, 12, 0}},
      {R"({"type":"changed","seq":13,"server_time":5})", FeedMessage{Kind::changed, 13, 0}},
      {R"({"type":"changed","seq":5})", std::nullopt},
      {R"({"type":"changed","seq":"5","server_time":5})", std::nullopt},
      {R"({"type":"changed","seq":5.5,"server_time":5})", std::nullopt},
      {R"({"type":"renamed","seq":5,"server_time":5})", std::nullopt},
      {R"([{"type":"hello"}])", std::nullopt},
      {"ping", std::nullopt},
      {"", std::nullopt},
      {"{not json", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FeedMessage::parse(c.frame), c.message) << c.frame.toStdString();
}

// The handlers write into the fixture's lists, and the lists, client and API object outlive the
// feed each test holds as a local.
class FeedConnectionTest : public ::testing::Test {
 protected:
  // Two devices of one user: the feed listens as device-a, while the other token lets a test push
  // as device-b.
  FeedConnectionTest() {
    service.addToken("tok-1", "user-1", "device-a");
    service.addToken("tok-pusher", "user-1", "device-b");
  }

  // Builds the chain from the bottom up, as the API object needs the client and the feed needs the
  // API object. A second call replaces the client and API object while an earlier feed still
  // exists, so a test stops that feed first.
  std::unique_ptr<FeedConnection> feedAt(const QString& base) {
    client = std::make_unique<AccountApiClient>(base, timers);
    api = std::make_unique<SyncApi>(*client, credentials);
    return std::make_unique<FeedConnection>(
        *api, timers,
        FeedConnection::Handlers{[this](const FeedMessage& m) { hellos.push_back(m); },
                                 [this](const FeedMessage& m) { changes.push_back(m); },
                                 [this](bool up) { realtime.push_back(up); }});
  }
  // Waits until the attempt under way has ended in a scheduled reconnection.
  bool failedAndWaiting(const FeedConnection& feed) {
    // Both halves are needed: an attempt that opened the socket or found no session is also no
    // longer connecting, but has no reconnection pending.
    return eventually([&] { return !feed.connecting() && feed.reconnectPending(); });
  }

  testing::LogCapture logs;
  FakeSyncService service;
  // Declared before the timers, which are built on it.
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  testing::ScriptedCredentials credentials{"tok-1"};
  std::unique_ptr<AccountApiClient> client;
  std::unique_ptr<SyncApi> api;
  std::vector<FeedMessage> hellos;
  std::vector<FeedMessage> changes;
  std::vector<bool> realtime;
};

TEST_F(FeedConnectionTest, HelloChangedAndPingOverTheOpenSocket) {
  // The hello must carry these two numbers back, which shows that they come from the service and
  // are not defaults.
  service.setCurrentSeq("vellumo", 41);
  service.maxSchemaVersion = 2;
  auto feed = feedAt(service.baseUrl());
  feed->start();
  ASSERT_TRUE(eventually([&] { return !hellos.empty(); }));
  EXPECT_EQ(hellos[0], (FeedMessage{FeedMessage::Kind::hello, 41, 2}));
  EXPECT_EQ(realtime, std::vector<bool>{true});
  EXPECT_TRUE(feed->open());
  EXPECT_EQ(service.requests.size(), 0u) << "the feed sends nothing but its handshake";

  // Of four frames, the second lacks server_time and the third is not JSON. The good frame sent
  // last makes the wait meaningful: once 44 has arrived, the two bad ones have been passed over
  // and the socket has survived them.
  service.broadcast(R"({"type":"changed","seq":42,"server_time":1})");
  service.broadcast(R"({"type":"changed","seq":43})");
  service.broadcast("{garbage");
  service.broadcast(R"({"type":"changed","seq":44,"server_time":1})");
  ASSERT_TRUE(eventually([&] { return changes.size() == 2; }));
  EXPECT_EQ(changes[0].seq, 42);
  EXPECT_EQ(changes[1].seq, 44);

  // The first ping is due at 30 s exactly: nothing at 29,999 ms, one a millisecond later, and the
  // next a further 30,000 ms on.
  timers.advance(29999ms);
  QCoreApplication::processEvents();
  EXPECT_TRUE(service.feedFrames.empty());
  timers.advance(1ms);
  ASSERT_TRUE(eventually([&] { return service.feedFrames.size() == 1; }));
  timers.advance(30000ms);
  ASSERT_TRUE(eventually([&] { return service.feedFrames.size() == 2; }));
  EXPECT_EQ(service.feedFrames, (std::vector<QString>{"ping", "ping"}));
  EXPECT_TRUE(feed->open()) << "a pong changes nothing";
  EXPECT_EQ(realtime, std::vector<bool>{true});
}

TEST_F(FeedConnectionTest, APushIsAnnouncedToTheFeed) {
  auto feed = feedAt(service.baseUrl());
  feed->start();
  ASSERT_TRUE(eventually([&] { return !hellos.empty(); }));
  testing::ScriptedCredentials pusher{"tok-pusher"};
  // Shares the client but carries the other device's credentials, so the service sees the push
  // coming from device-b while device-a's feed is open.
  SyncApi other(*client, pusher);
  SyncChange change{"page", "p1", "1768478400000-0000-" + std::string(32, 'a'), false, 1, nlohmann::ordered_json::object()};
  testing::awaitTask(other.push(SyncApi::kDataSpace, PushRequest{"b1", 0, {change}}));
  ASSERT_TRUE(eventually([&] { return !changes.empty(); }));
  // It is the first change the service has taken in, so its sequence number is 1.
  EXPECT_EQ(changes[0].seq, 1);
}

TEST_F(FeedConnectionTest, FailedAttemptsBackOffUpToAMinuteAndHelloResetsIt) {
  // Port 0 makes the system choose a free port. Closing the probe leaves a number on which nothing
  // listens, so attempts fail at once without any outside network.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 closedPort = probe.serverPort();
  probe.close();
  auto feed = feedAt("http://127.0.0.1:" + QString::number(closedPort));
  feed->start();
  std::vector<long> waits;
  for (int attempt = 0; attempt < 8; ++attempt) {
    ASSERT_TRUE(failedAndWaiting(*feed)) << "attempt " << attempt;
    waits.push_back(static_cast<long>(feed->backoff().count()));
    // The wait is advanced in two steps to pin its end: one millisecond short the reconnection is
    // still pending, and the last millisecond starts the attempt.
    timers.advance(feed->backoff() - 1ms);
    EXPECT_TRUE(feed->reconnectPending());
    timers.advance(1ms);
    EXPECT_TRUE(feed->connecting());
  }
  // The wait doubles from 2 s with each failure. After 32,000 the next would be 64,000, which is
  // held at 60,000 and stays there.
  EXPECT_EQ(waits, (std::vector<long>{2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000}));
  // The loop's last advance started a ninth attempt, which must end before the state is checked.
  ASSERT_TRUE(failedAndWaiting(*feed));
  // Realtime is reported only around an open feed, so failures that never got that far report
  // nothing, not even false.
  EXPECT_TRUE(realtime.empty());
  EXPECT_FALSE(logs.entries().empty());

  // Reached again, the service's hello starts the series anew.
  feed->stop();
  feed = feedAt(service.baseUrl());
  feed->start();
  ASSERT_TRUE(eventually([&] { return !hellos.empty(); }));
  EXPECT_EQ(feed->backoff().count(), 0);
}

TEST_F(FeedConnectionTest, AClosedSocketReconnectsAfterTheBackOff) {
  auto feed = feedAt(service.baseUrl());
  feed->start();
  ASSERT_TRUE(eventually([&] { return !hellos.empty(); }));
  service.closeFeeds();
  ASSERT_TRUE(eventually([&] { return feed->reconnectPending(); }));
  // The drop is reported once, and the wait is the first of the series because the hello had reset
  // it.
  EXPECT_EQ(realtime, (std::vector<bool>{true, false}));
  EXPECT_EQ(feed->backoff().count(), 2000);
  const auto entries = logs.entries();
  EXPECT_NE(std::find_if(entries.begin(), entries.end(),
                         [](const std::string& e) { return e.find("feed_closed {why: done}") != std::string::npos; }),
            entries.end());
  timers.advance(2000ms);
  ASSERT_TRUE(eventually([&] { return hellos.size() == 2; }));
  EXPECT_EQ(realtime, (std::vector<bool>{true, false, true}));
}

// Having no session is not treated as a failure to retry: the feed ends its run and schedules
// nothing.
TEST_F(FeedConnectionTest, NoSessionStopsTheFeed) {
  credentials.signedIn = false;
  auto feed = feedAt(service.baseUrl());
  feed->start();
  ASSERT_TRUE(eventually([&] { return !feed->connecting(); }));
  EXPECT_FALSE(feed->running());
  EXPECT_FALSE(feed->reconnectPending());
}

// An error the connection has no special case for must not end the feed. It is logged under a
// general reason, without the error's own text, and the usual wait follows.
TEST_F(FeedConnectionTest, AnUnforeseenFailureOfAnAttemptIsLoggedAndRetried) {
  credentials.failure = "keychain went away";
  auto feed = feedAt(service.baseUrl());
  feed->start();
  ASSERT_TRUE(failedAndWaiting(*feed));
  EXPECT_TRUE(feed->running());
  const auto entries = logs.entries();
  EXPECT_NE(std::find(entries.begin(), entries.end(), "sync/feed_connect_failed {reason: client}"), entries.end());
  // Cleared before the clock moves, because the advance starts the next attempt, which asks for
  // credentials again.
  credentials.failure.reset();
  timers.advance(feed->backoff());
  ASSERT_TRUE(eventually([&] { return !hellos.empty(); }));
}

// No events run between start and stop, so the attempt is still under way when the stop comes.
// Whatever it brings later must neither open the feed nor schedule another try.
TEST_F(FeedConnectionTest, StopDuringAnAttemptClosesWhatArrivesAndStaysStopped) {
  auto feed = feedAt(service.baseUrl());
  feed->start();
  feed->stop();
  ASSERT_TRUE(eventually([&] { return !feed->connecting(); }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(feed->open());
  EXPECT_FALSE(feed->reconnectPending());
  EXPECT_TRUE(realtime.empty());
}

// A server that speaks no proper websocket: it refuses the handshake,
// drops the socket in the middle of a frame, or sends a megabyte of noise.
class HostileFeedServer : public QTcpServer {
 public:
  enum class Mode { refuse, dropMidFrame, garbage };
  explicit HostileFeedServer(Mode mode) : mode_(mode) {
    connect(this, &QTcpServer::newConnection, this, [this] {
      // One signal can stand for several waiting connections, so they are taken until none is
      // left.
      while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
      }
    });
    listen(QHostAddress::LocalHost, 0);
  }
  QString baseUrl() const { return "http://127.0.0.1:" + QString::number(serverPort()); }
  int handshakes = 0;

 private:
  void answer(QTcpSocket* socket) {
    const QByteArray request = socket->readAll();
    // Nothing is answered or counted until the blank line that ends the request header is there.
    if (!request.contains("\r\n\r\n")) return;
    ++handshakes;
    if (mode_ == Mode::refuse) {
      socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      socket->disconnectFromHost();
      return;
    }
    QByteArray key;
    for (const QByteArray& line : request.split('\n')) {
      // The header name with its colon is 18 characters long. Trimming removes the space after it
      // and the carriage return left by splitting at the newline.
      if (line.toLower().startsWith("sec-websocket-key:")) key = line.mid(18).trimmed();
    }
    // The accept value follows the websocket standard: SHA-1 over the client's key and a fixed
    // identifier, in base64. Without a correct one the client would give up at the handshake, and
    // the two later modes would never reach its frame handling.
    const QByteArray accept =
        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
    socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Accept: " + accept + "\r\n\r\n");
    // The literal below is in two pieces because a, b and c are hex digits and would otherwise be
    // read as part of the escape before them.
    if (mode_ == Mode::dropMidFrame) {
      // A text frame announcing 100 bytes, cut after 3.
      socket->write(QByteArray("\x81\x64" "abc", 5));
      // Aborting discards data not yet sent, so the cut frame is pushed out first.
      socket->flush();
      socket->abort();
      return;
    }
    QByteArray noise(1024 * 1024, '\0');
    // The noise comes from a formula, so every run sends the same bytes: the first is 13, the
    // second (7919 + 13) % 251 = 151.
    for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    socket->write(noise);
  }
  Mode mode_;
};

TEST_F(FeedConnectionTest, HostileServersNeverStopTheProgramOrTheFeed) {
  using Mode = HostileFeedServer::Mode;
  // Each mode gets its own server and feed, so handshake counts and waits start afresh.
  for (Mode mode : {Mode::refuse, Mode::dropMidFrame, Mode::garbage}) {
    HostileFeedServer hostile(mode);
    auto feed = feedAt(hostile.baseUrl());
    feed->start();
    ASSERT_TRUE(failedAndWaiting(*feed)) << static_cast<int>(mode);
    EXPECT_EQ(hostile.handshakes, 1);
    EXPECT_TRUE(feed->running());
    EXPECT_FALSE(feed->open());
    // The next attempt goes out on time.
    timers.advance(feed->backoff());
    ASSERT_TRUE(eventually([&] { return hostile.handshakes == 2; }));
    ASSERT_TRUE(failedAndWaiting(*feed));
    // Second failure in a row, so 2,000 has doubled to 4,000. This holds even in the modes that
    // accept the handshake: only a hello resets the series, not an opened socket.
    EXPECT_EQ(feed->backoff().count(), 4000);
    feed->stop();
  }
  EXPECT_TRUE(hellos.empty());
  EXPECT_TRUE(changes.empty());
}

}  // namespace
}  // namespace vellumo
