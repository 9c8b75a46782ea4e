/*
 * Drives the host's entry points directly and checks what comes out: opened URLs and files, method
 * channel calls, command line arguments and the hand-over from a second start. The delegate tests
 * share a fixture that wires one AppDelegate to a link source and a files channel, so a URL passed
 * to openUrls can be followed to the file queue, the notice to the app and the link signal. The
 * other tests build their own objects. Order matters for links: what arrives before markListening
 * is held back instead of signalled.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app_delegate.h"
#include "command_line.h"
#include "host_channels.h"
#include "main_window.h"
#include "native_plugins.h"
#include "platform/deep_link_source.h"
#include "platform/method_channel.h"
#include "single_instance.h"

namespace vellumo {
namespace {

// delegate is constructed from links, so links has to stay declared above it. The constructor
// wires both directions: the app asks for files through the channel, and the delegate reports new
// ones through it.
struct DelegateFixture : ::testing::Test {
  DelegateFixture() {
    installFilesChannel(files, &delegate);
    delegate.setFilesChannel(&files);
    // Stands in for the app's side of the channel and records only the method names, so the tests
    // can count notices.
    files.setAppHandler([this](const std::string& method, const QVariant&) {
      appCalls.push_back(method);
      return ChannelReply::success();
    });
    QObject::connect(&links, &DeepLinkSource::linkArrived, [this](const QString& link) { handedOn << link; });
    // Until this call the source keeps the first link as the initial one instead of signalling it,
    // and the counts on handedOn would come out short. The connection above is made first so that
    // no signal is missed.
    links.markListening();
  }
  // Reads the queue the way the app does, over the channel, so every call also empties it.
  QStringList take() { return files.invokeOnHost("takeOpenedFiles").value.toStringList(); }

  DeepLinkSource links;
  AppDelegate delegate{links};
  MethodChannel files{"vellumo/files"};
  std::vector<std::string> appCalls;
  QStringList handedOn;
};

TEST_F(DelegateFixture, QueuesFilePathsTellsTheAppOnceAndHandsEveryUrlOn) {
  delegate.openUrls({QUrl::fromLocalFile("/tmp/a.vellumo"), QUrl("https://example.com/x"),
                     QUrl::fromLocalFile("/tmp/b c.zip")});
  EXPECT_EQ(delegate.openedFiles(), (QStringList{"/tmp/a.vellumo", "/tmp/b c.zip"}));
  // The notice is per batch, not per file: two files in one openUrls call give one filesOpened.
  EXPECT_EQ(appCalls, std::vector<std::string>{"filesOpened"});
  // File URLs are handed on as links as well as queued, in the order given, which puts the web
  // address at index 1.
  EXPECT_EQ(handedOn.size(), 3);
  EXPECT_EQ(handedOn[1], "https://example.com/x");

  delegate.openUrls({QUrl("vellumo://page/0123456789abcdef0123456789abcdef")});
  EXPECT_EQ(appCalls.size(), 1u);  // a link alone queues nothing and says nothing
  EXPECT_EQ(handedOn.size(), 4);
}

TEST_F(DelegateFixture, TakingEmptiesTheQueueAndKeepsDuplicates) {
  delegate.openUrls({QUrl::fromLocalFile("/tmp/a.zip")});
  delegate.openUrls({QUrl::fromLocalFile("/tmp/a.zip")});
  EXPECT_EQ(take(), (QStringList{"/tmp/a.zip", "/tmp/a.zip"}));
  // The argument is there to show that takeOpenedFiles ignores whatever is sent with it.
  const ChannelReply second = files.invokeOnHost("takeOpenedFiles", QVariant(42));
  EXPECT_TRUE(second.isSuccess());  // an empty queue is an empty list, not "not implemented"
  EXPECT_TRUE(second.value.toStringList().isEmpty());
  EXPECT_EQ(files.invokeOnHost("somethingElse").kind, ChannelReply::Kind::notImplemented);
}

TEST(FilesChannelTest, WithoutADelegateTakingIsNotImplemented) {
  MethodChannel files("vellumo/files");
  // A null delegate is accepted at installation and shows up only in the reply, which is the same
  // as for a channel with no handler at all.
  installFilesChannel(files, nullptr);
  EXPECT_EQ(files.invokeOnHost("takeOpenedFiles").kind, ChannelReply::Kind::notImplemented);
  MethodChannel unhandled("vellumo/system");
  EXPECT_EQ(unhandled.invokeOnHost("freeSpace").kind, ChannelReply::Kind::notImplemented);
}

TEST(AppearanceChannelTest, OnlyTheExactTextDarkSelectsDark) {
  MethodChannel channel("vellumo/appearance");
  std::vector<bool> applied;
  installAppearanceChannel(channel, [&](bool dark) { applied.push_back(dark); });
  struct Case {
    std::string method;
    QVariant arguments;
    ChannelReply::Kind kind;
  };
  const std::vector<Case> cases = {
      {"set", QString("dark"), ChannelReply::Kind::success},
      {"set", QString("Dark"), ChannelReply::Kind::success},
      {"set", QString("light"), ChannelReply::Kind::success},
      {"set", QVariant(1), ChannelReply::Kind::notImplemented},
      {"set", QVariant(), ChannelReply::Kind::notImplemented},
      {"get", QString("dark"), ChannelReply::Kind::notImplemented},
  };
  for (const auto& c : cases) EXPECT_EQ(channel.invokeOnHost(c.method, c.arguments).kind, c.kind) << c.method;
  // Three successes leave three entries: "dark" gives true, while "Dark" and "light" both give
  // false. The refused calls add nothing, so a non-string argument or another method never reaches
  // the callback.
  EXPECT_EQ(applied, (std::vector<bool>{true, false, false}));
}

TEST(MainWindowTest, KeepsItsFrameRegistersThePluginsInOrderAndOpensBothChannels) {
  ChannelMessenger messenger;
  DeepLinkSource links;
  AppDelegate delegate(links);
  PluginRegistry registry;
  MainWindow window;
  // Set before setUp, so the geometry check below shows that setUp leaves the frame alone.
  window.setGeometry(40, 50, 1000, 700);
  window.setUp(new QWidget, &delegate, registry, messenger);
  EXPECT_EQ(window.geometry(), QRect(40, 50, 1000, 700));
  ASSERT_EQ(registry.registeredKeys().size(), 14u);
  EXPECT_EQ(registry.registeredKeys().front(), "DeepLinkPlugin");
  EXPECT_EQ(registry.registeredKeys()[11], "PreferenceStorePlugin");
  EXPECT_EQ(registry.registeredKeys().back(), "UrlLauncherPlugin");
  EXPECT_TRUE(messenger.channel("vellumo/files").invokeOnHost("takeOpenedFiles").isSuccess());
  EXPECT_TRUE(messenger.channel("vellumo/appearance").invokeOnHost("set", QString("dark")).isSuccess());
  EXPECT_TRUE(qApp->property("vellumoDarkAppearance").toBool());
  // Also puts the application-wide property back to light, since qApp outlives this test.
  messenger.channel("vellumo/appearance").invokeOnHost("set", QString("light"));
  EXPECT_FALSE(qApp->property("vellumoDarkAppearance").toBool());
}

TEST(DeepLinkSourceTest, TheFirstEarlyLinkStartsTheAppAndNoLinkIsLost) {
  DeepLinkSource source;
  QStringList arrived;
  QObject::connect(&source, &DeepLinkSource::linkArrived, [&](const QString& link) { arrived << link; });
  source.deliver("vellumo://page/1");
  source.deliver("vellumo://page/2");
  // The first early link is available only here and is not signalled later. The second is held and
  // arrives ahead of page/3, so each link reaches the app once.
  EXPECT_EQ(source.initialLink(), "vellumo://page/1");
  EXPECT_TRUE(arrived.isEmpty());
  source.markListening();
  source.deliver("vellumo://page/3");
  EXPECT_EQ(arrived, (QStringList{"vellumo://page/2", "vellumo://page/3"}));
}

TEST(CommandLineTest, ArgumentsBecomeLinksOrAbsoluteFileUrls) {
  const auto urls = urlsFromArguments(
      {"vellumo://page/ABC", "backup.vellumo", "/abs/x.zip", "", "--flag", "../up.zip", "file:///f/y.zip"},
      "/home/me/docs");
  // Seven arguments give five URLs: the empty one and the --flag are dropped, and the rest keep
  // their order.
  ASSERT_EQ(urls.size(), 5);
  EXPECT_EQ(urls[0].toString(), "vellumo://page/ABC");
  EXPECT_EQ(urls[1].toLocalFile(), "/home/me/docs/backup.vellumo");
  EXPECT_EQ(urls[2].toLocalFile(), "/abs/x.zip");
  // "../up.zip" is resolved against /home/me/docs, and the ".." is folded away rather than kept in
  // the path.
  EXPECT_EQ(urls[3].toLocalFile(), "/home/me/up.zip");
  EXPECT_EQ(urls[4].toLocalFile(), "/f/y.zip");
}

TEST(SingleInstanceTest, ASecondStartHandsItsArgumentsToTheRunningOne) {
  QTemporaryDir folder;
  // The name depends on the folder, so a fresh temporary folder keeps this pair apart from other
  // instances.
  const QString name = SingleInstance::socketName(folder.path());
  SingleInstance running(name);
  SingleInstance second(name);
  EXPECT_FALSE(second.forwardToRunning({"x"}, "/", 200));  // nobody listens yet
  ASSERT_TRUE(running.listen());
  QSignalSpy received(&running, &SingleInstance::argumentsReceived);
  EXPECT_TRUE(second.forwardToRunning({"vellumo://page/abc", "b.zip"}, "/work"));
  // The signal may need the event loop to arrive, so events are run for at most 5 s.
  QElapsedTimer elapsed;
  elapsed.start();
  while (received.isEmpty() && elapsed.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_EQ(received.size(), 1);
  EXPECT_EQ(received[0][0].toStringList(), (QStringList{"vellumo://page/abc", "b.zip"}));
  // The sender's working directory travels along because a relative argument such as "b.zip" means
  // nothing without it.
  EXPECT_EQ(received[0][1].toString(), "/work");
  EXPECT_NE(SingleInstance::socketName(folder.path()), SingleInstance::socketName(folder.path() + "/other"));
}

}  // namespace
}  // namespace vellumo
