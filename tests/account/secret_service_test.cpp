// The session in a real Secret Service: a private D-Bus session bus, and
// gnome-keyring on it, started by the test.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QtCore/QDirIterator>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

#include "account_fixture.h"
#include "platform/timer_source.h"

namespace vellumo {
namespace {

using testing::awaitTask;

class SecretServiceTest : public ::testing::Test {
 protected:
  SecretServiceTest() {
    environment.insert("HOME", home());
    environment.insert("XDG_DATA_HOME", home() + "/data");
    environment.insert("XDG_CONFIG_HOME", home() + "/config");
    environment.insert("XDG_RUNTIME_DIR", home() + "/run");
    QDir().mkpath(home() + "/run");
    QFile::setPermissions(home() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A bus of the test's own that starts no service by itself, so that
    // nothing but the test decides whether a Secret Service answers.
    QFile config(home() + "/bus.conf");
    EXPECT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" + home().toUtf8() + R"(/run</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
    config.close();
    bus.setProcessEnvironment(environment);
    bus.start("dbus-daemon", {"--config-file=" + home() + "/bus.conf", "--nofork", "--print-address=1"});
    EXPECT_TRUE(bus.waitForStarted(30000));
    EXPECT_TRUE(testing::spinUntil([&] { return bus.canReadLine(); }));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
    // Read by Qt when the program first talks to the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
  }
  ~SecretServiceTest() override {
    keepRunningWhenTheBusCloses();
    for (QProcess* process : {&keyring, &bus}) {
      process->kill();
      process->waitForFinished(30000);
    }
  }

  // The keychain library talks to the bus through GLib, whose shared
  // session connection ends the program with SIGTERM when the bus closes.
  // The bus here is the test's own and is stopped by it, so that
  // connection is told to stay quiet first.
  static void keepRunningWhenTheBusCloses() {
    void* gio = dlopen("libgio-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (gio == nullptr) return;
    using BusGet = void* (*)(int, void*, void**);
    using SetExitOnClose = void (*)(void*, int);
    using Unref = void (*)(void*);
    auto busGet = reinterpret_cast<BusGet>(dlsym(gio, "g_bus_get_sync"));
    auto setExitOnClose = reinterpret_cast<SetExitOnClose>(dlsym(gio, "g_dbus_connection_set_exit_on_close"));
    auto unref = reinterpret_cast<Unref>(dlsym(gio, "g_object_unref"));
    if (busGet != nullptr && setExitOnClose != nullptr && unref != nullptr) {
      constexpr int kSessionBus = 2;  // G_BUS_TYPE_SESSION
      if (void* connection = busGet(kSessionBus, nullptr, nullptr)) {
        setExitOnClose(connection, 0);
        unref(connection);
      }
    }
    dlclose(gio);
  }

  QString home() const { return QString::fromStdString(folder.path().string()); }
  QString secretTool(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start("secret-tool", arguments);
    tool.write(input);
    tool.closeWriteChannel();
    EXPECT_TRUE(tool.waitForFinished(30000));
    return tool.exitCode() == 0 ? QString::fromUtf8(tool.readAllStandardOutput()) : QString();
  }
  void startKeyring() {
    keyring.setProcessEnvironment(environment);
    keyring.start("gnome-keyring-daemon", {"--unlock", "--components=secrets", "--foreground"});
    ASSERT_TRUE(keyring.waitForStarted(30000));
    keyring.write("test-password");
    keyring.closeWriteChannel();
    // Ready once it keeps an item.
    ASSERT_TRUE(testing::spinUntil([&] {
      secretTool({"store", "--label=probe", "probe", "1"}, "x");
      return secretTool({"lookup", "probe", "1"}) == "x";
    })) << keyring.readAllStandardError().toStdString();
  }
  // Every file of the data and config folders that holds `secret`.
  std::vector<std::string> filesHolding(const std::string& secret) const {
    std::vector<std::string> found;
    QDirIterator it(home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      if (file.open(QIODevice::ReadOnly) && file.readAll().contains(QByteArray::fromStdString(secret))) {
        found.push_back(file.fileName().toStdString());
      }
    }
    return found;
  }

  testing::LogCapture logs;
  testing::TempFolder folder;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  QProcess bus;
  QProcess keyring;
  testing::FakeAccountService service;
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  AccountApiClient client{service.baseUrl(), timers};
  AccountApi api{client};
  testing::ScriptedProvider google;
  UnavailableSignInProvider apple;
  ClientIdentity identity{"vellumo", "linux", "Laptop", "0.2.0"};
};

TEST_F(SecretServiceTest, TheSessionLivesInTheSecretServiceAndNowhereElse) {
  service.addUser({"user-a", "Ada", "ada@example.com", std::nullopt});
  google.answer = SignInCredential{"google", service.idTokenFor("user-a"), std::nullopt};

  {
    // No Secret Service on the bus: sign-in is refused before anything
    // is issued, and no file holds a session.
    SecureStorage storage(makeSecretServiceKeychain("vellumo"), folder.path(), QtTimerSource::instance());
    SecureSessionStore store(storage);
    AccountSession session({api, store, storage, google, apple, nullptr, identity, clock, timers});
    EXPECT_EQ(awaitTask(session.signIn(google)).status, SignInStatus::keychainUnavailable);
    EXPECT_TRUE(service.requestsTo("POST", "/v1/auth/google").empty());
    EXPECT_EQ(filesHolding("access_token"), std::vector<std::string>{});
  }

  startKeyring();
  std::string access;
  std::string refresh;
  {
    SecureStorage storage(makeSecretServiceKeychain("vellumo"), folder.path(), QtTimerSource::instance());
    SecureSessionStore store(storage);
    AccountSession session({api, store, storage, google, apple, nullptr, identity, clock, timers});
    ASSERT_EQ(awaitTask(session.signIn(google)).status, SignInStatus::ok);
    access = service.lastAccessToken;
    refresh = service.lastRefreshToken;
    const QString stored = secretTool({"lookup", "user", "orbisk_sync.session", "server", "vellumo"});
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(SessionRecord::fromStoredText(stored.toStdString()), *session.currentSession());
    awaitTask(session.settled());
  }
  {
    SecureStorage storage(makeSecretServiceKeychain("vellumo"), folder.path(), QtTimerSource::instance());
    SecureSessionStore store(storage);
    AccountSession restarted({api, store, storage, google, apple, nullptr, identity, clock, timers});
    awaitTask(restarted.restore());
    ASSERT_TRUE(restarted.currentSession());
    EXPECT_EQ(restarted.currentSession()->accessToken, access);
  }
  // The keyring keeps its items encrypted: neither token is in any file.
  EXPECT_TRUE(filesHolding(access).empty());
  EXPECT_TRUE(filesHolding(refresh).empty());
}

}  // namespace
}  // namespace vellumo
