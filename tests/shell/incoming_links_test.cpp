/*
 * Covers how page links and archive files enter the app, from parsing the text of a link to
 * holding what nobody has taken yet. Links come from DeepLinkSource; files are queued by the host,
 * which calls filesOpened and is then asked for the queue with takeOpenedFiles.
 * IncomingLinksService keeps every accepted link in order but only the latest archive, and gives
 * each up when it is taken. A last test covers sending the window's appearance to the host.
 */
#include "shell/incoming_links.h"

#include <gtest/gtest.h>

#include "platform/deep_link_source.h"
#include "platform/method_channel.h"
#include "shell/opened_files_channel.h"

namespace vellumo {
namespace {

const QString kUid = "0123456789abcdef0123456789abcdef";

// The match is strict about the parts of the link but not about case or surrounding space.
TEST(PageLinkTest, AcceptsOnlyOnePageUidWithoutExtras) {
  struct Case {
    QString link;
    std::optional<QString> uid;
  };
  // The accepted forms all give the same lower-case uid; outer white space and one slash at the
  // end are dropped. Any further path, query, fragment, user or port rejects the link, as does a
  // uid of 31 or 33 characters or one with a letter beyond f.
  const std::vector<Case> cases = {
      {"vellumo://page/" + kUid, kUid},
      {"VELLUMO://PAGE/" + kUid.toUpper(), kUid},
      {"  vellumo://page/" + kUid + "\n", kUid},
      {"vellumo://page/" + kUid + "/", kUid},
      {"vellumo://page/" + kUid + "/more", std::nullopt},
      {"vellumo://page/" + kUid + "?x=1", std::nullopt},
      {"vellumo://page/" + kUid + "#top", std::nullopt},
      {"vellumo://me@page/" + kUid, std::nullopt},
      {"vellumo://page:80/" + kUid, std::nullopt},
      {"vellumo://page/" + kUid.left(31), std::nullopt},
      {"vellumo://page/" + kUid + "0", std::nullopt},
      {"vellumo://page/" + kUid.left(31) + "g", std::nullopt},
      {"vellumo://pages/" + kUid, std::nullopt},
      {"https://page/" + kUid, std::nullopt},
      {"vellumo:page/" + kUid, std::nullopt},
      {"", std::nullopt},
      {"not a link at all", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(IncomingLinks::parsePageLink(c.link), c.uid) << c.link.toStdString();
}

struct IncomingLinksFixture : ::testing::Test {
  IncomingLinksFixture() {
    channel.setHostHandler([this](const std::string& method, const QVariant&) {
      if (method != "takeOpenedFiles") return ChannelReply::notImplemented();
      // The error is returned before the exchange, so a failed take leaves the queue as it was for
      // the next attempt.
      if (failTake) return ChannelReply::error("broken", "host failed");
      return ChannelReply::success(std::exchange(hostQueue, {}));
    });
  }
  // Mirrors the order a host has to keep: queue the paths first, then announce them, as the
  // service fetches the queue in answer to the call.
  void hostOpens(const QStringList& paths) {
    hostQueue += paths;
    channel.invokeOnApp("filesOpened");
  }

  MethodChannel channel{"vellumo/files"};
  QStringList hostQueue;
  bool failTake = false;
  DeepLinkSource links;
  OpenedFilesChannel files{channel};
  IncomingLinksService service{links, files};
};

TEST_F(IncomingLinksFixture, StartTakesTheStartLinkAndWhatWasQueuedThenListens) {
  // Delivered before the service starts, so the source has to hold the link until then.
  links.deliver("vellumo://page/" + kUid);
  hostQueue = {"/tmp/notes.txt", "/tmp/first.zip", "/tmp/Second.VELLUMO"};
  QStringList opened;
  // Connected before start, because the start link is announced while start runs.
  QObject::connect(&service, &IncomingLinksService::pageLinkOpened, [&](const QString& uid) { opened << uid; });
  service.start();
  service.start();  // once only
  EXPECT_EQ(service.pendingLinks(), QStringList{kUid});
  EXPECT_EQ(service.pendingArchive(), "/tmp/Second.VELLUMO");  // the last archive wins

  // The same page again is kept as a second entry rather than merged, while the https link is
  // dropped without a signal.
  links.deliver("vellumo://page/" + kUid.toUpper());
  links.deliver("https://example.com");
  EXPECT_EQ(opened, (QStringList{kUid, kUid}));
  EXPECT_EQ(service.takePendingLinks(), (QStringList{kUid, kUid}));
  EXPECT_TRUE(service.pendingLinks().isEmpty());
}

TEST_F(IncomingLinksFixture, AnArchiveIsOfferedOnceUntilTakenAndCanBeOfferedAgain) {
  service.start();
  int changes = 0;
  QObject::connect(&service, &IncomingLinksService::pendingArchiveChanged, [&] { ++changes; });
  hostOpens({"/tmp/a.zip"});
  hostOpens({"/tmp/a.zip"});  // still pending: nothing changes
  EXPECT_EQ(changes, 1);
  // Changes the pending archive without it having been taken in between; the take then returns b
  // and leaves nothing.
  hostOpens({"/tmp/b.zip"});  // a second archive replaces the first
  EXPECT_EQ(service.takePendingArchive(), "/tmp/b.zip");
  EXPECT_EQ(service.pendingArchive(), std::nullopt);
  // The path is compared with the pending archive, not with those already taken, so the same file
  // can be opened twice in a row.
  hostOpens({"/tmp/b.zip"});
  EXPECT_EQ(service.pendingArchive(), "/tmp/b.zip");
}

TEST_F(IncomingLinksFixture, AHostWithoutTheChannelMeansNoFilesAndFailuresAreLoggedNotThrown) {
  // Without a host handler the call is not implemented, which counts as an empty list. An error
  // reply, tested next, throws instead.
  MethodChannel bare("vellumo/files");
  OpenedFilesChannel unanswered(bare);
  EXPECT_TRUE(unanswered.takeOpenedFiles().isEmpty());

  failTake = true;
  EXPECT_THROW(files.takeOpenedFiles(), std::exception);
  // The host still fails here, yet the service must count as started and keep listening, or the
  // later calls would go unheard.
  service.start();  // the failing first drain is logged under "links"
  EXPECT_TRUE(service.started());
  hostOpens({"/tmp/c.zip"});  // logged again, nothing escapes the signal
  EXPECT_EQ(service.pendingArchive(), std::nullopt);
  failTake = false;
  // The two failed takes left c.zip in the queue, so this one returns c.zip and d.txt together.
  // Only the first is an archive, which is why it becomes the pending one.
  hostOpens({"/tmp/d.txt"});  // the listener set up before the drain still works
  EXPECT_EQ(service.pendingArchive(), "/tmp/c.zip");
}

TEST(WindowAppearanceTest, SendsDarkOrLightAndIgnoresAHostThatCannot) {
  MethodChannel channel("vellumo/appearance");
  applyWindowAppearance(channel, true);  // no host handler: nothing happens
  std::vector<QString> sent;
  channel.setHostHandler([&](const std::string&, const QVariant& arguments) {
    sent.push_back(arguments.toString());
    // The reply is an error on purpose: both calls must still go out and neither may throw.
    return ChannelReply::error("x", "y");
  });
  applyWindowAppearance(channel, true);
  applyWindowAppearance(channel, false);
  EXPECT_EQ(sent, (std::vector<QString>{"dark", "light"}));
}

}  // namespace
}  // namespace vellumo
