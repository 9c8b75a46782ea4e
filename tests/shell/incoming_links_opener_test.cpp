/*
 * Follows links and files from the platform through IncomingLinksService to the tabs and the
 * archive offer. The service collects what arrives, and the opener passes it on only once the
 * workspace is shown, the tabs are loaded and the lock is off. The first test lifts these
 * conditions one at a time and checks that the links stay pending until the last is met. The
 * second looks at the files channel alone and its answers to calls from the host.
 */
#include "shell/incoming_links_opener.h"

#include <gtest/gtest.h>

#include "platform/deep_link_source.h"
#include "platform/method_channel.h"
#include "shell/opened_files_channel.h"
#include "shell/incoming_links.h"
#include "tabs_world.h"

namespace vellumo {
namespace {

const QString kA = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
const QString kB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";

// TabsWorld is a base, so its tabs and navigator exist before the opener that uses them. The
// opener comes last among the members because it needs the service and the list of offers.
struct OpenerFixture : ::testing::Test, testing::TabsWorld {
  MethodChannel channel{"vellumo/files"};
  QStringList hostQueue;
  DeepLinkSource deepLinks;
  OpenedFilesChannel files{channel};
  IncomingLinksService links{deepLinks, files};
  QStringList offered;
  IncomingLinksOpener opener{links, tabs, navigator, [this](const QString& path) { offered << path; }};

  OpenerFixture() {
    channel.setHostHandler([this](const std::string& method, const QVariant&) {
      if (method != "takeOpenedFiles") return ChannelReply::notImplemented();
      // The exchange hands the queue over and leaves it empty, so each path is given out once.
      return ChannelReply::success(std::exchange(hostQueue, {}));
    });
  }
  // Six characters are enough to tell the routes apart: a page shows as "page:" and the first
  // letter of its uid, so kA reads "page:a".
  std::string history() const {
    std::string text;
    for (const auto& route : tabs.state().activeTab()->activeHistory().routes()) text += describe(route).substr(0, 6) + " ";
    return text;
  }
};

TEST_F(OpenerFixture, LinksWaitForTheWorkspaceAndOpenInArrivalOrder) {
  // Queued before start, so the service has to fetch it itself without a filesOpened call. The
  // upper-case ending checks that the archive test ignores case.
  hostQueue << "/tmp/backup.VELLUMO";
  links.start();
  links.openLink("vellumo://page/" + kA);
  deepLinks.deliver("vellumo://page/" + kB);
  EXPECT_EQ(links.pendingLinks().size(), 2);

  opener.setShown(true);
  EXPECT_EQ(links.pendingLinks().size(), 2) << "the tabs are not loaded yet";
  opener.setLocked(true);
  // Loading the tabs while locked leaves the lock as the last thing in the way.
  tabs.send(TabsEvents::LoadTabs{});
  EXPECT_EQ(links.pendingLinks().size(), 2) << "locked";
  EXPECT_TRUE(offered.isEmpty());

  opener.setLocked(false);
  EXPECT_TRUE(links.pendingLinks().isEmpty());
  EXPECT_EQ(history(), "new_ta page:a page:b ");
  EXPECT_EQ(offered, QStringList{"/tmp/backup.VELLUMO"});

  // Only archives are offered: of these two paths the text file is skipped and the zip is passed
  // on at once.
  hostQueue << "/tmp/notes.txt" << "/tmp/other.zip";
  channel.invokeOnApp("filesOpened");
  EXPECT_EQ(offered, (QStringList{"/tmp/backup.VELLUMO", "/tmp/other.zip"}));
  links.openLink("vellumo://page/" + kA);
  EXPECT_TRUE(links.pendingLinks().isEmpty()) << "later links open at once";
}

TEST(OpenedFilesChannelTest, AnswersEveryCallWithNothing) {
  MethodChannel channel{"vellumo/files"};
  OpenedFilesChannel files(channel);
  int announced = 0;
  QObject::connect(&files, &OpenedFilesChannel::filesOpened, [&] { ++announced; });
  EXPECT_TRUE(channel.invokeOnApp("filesOpened").isSuccess());
  // A method the channel does not know still succeeds with an invalid QVariant, and it must not
  // announce files: the count stays at 1.
  const ChannelReply unknown = channel.invokeOnApp("somethingElse");
  EXPECT_TRUE(unknown.isSuccess());
  EXPECT_FALSE(unknown.value.isValid());
  EXPECT_EQ(announced, 1);
}

}  // namespace
}  // namespace vellumo
