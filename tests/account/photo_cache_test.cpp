/*
 * Tests the account photo cache against a local HTTPS server, and then the session's use of it.
 * The server's certificate comes from an authority created for each test, and only a cache given
 * that authority's TLS settings accepts it. Answers are scripted by path, fetched through the
 * cache, and judged by the returned file, the folder's contents and the log line. The folder holds
 * one photo at most, and a refused download must leave it as it was. The final test signs in
 * through the account fixture to see when the photo is cleared.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtNetwork/QSslConfiguration>

#include <fstream>

#include "account/account_photo_cache.h"
#include "account_fixture.h"

namespace vellumo {
namespace {

using testing::FakeAccountService;
using testing::awaitTask;
using Answer = FakeAccountService::Answer;

// A certificate authority of the test's own and a server certificate for
// 127.0.0.1 signed by it, made with the openssl tool.
struct TestAuthority {
  // The steps depend on each other: the authority's key and certificate, then the server's key and
  // request, then the signing that needs all of them. Checks use EXPECT because ASSERT returns a
  // value-less return, which a constructor does not permit in googletest.
  explicit TestAuthority(const std::filesystem::path& folder) {
    const QString dir = QString::fromStdString(folder.string());
    QFile ext(dir + "/ext.cnf");
    EXPECT_TRUE(ext.open(QIODevice::WriteOnly));
    // Puts the address the client connects to into the certificate as an IP entry. The signing
    // step reads it through -extfile, since openssl does not carry it over from the request.
    ext.write("subjectAltName=IP:127.0.0.1\n");
    ext.close();
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    run(QStringList{"req", "-x509"} + ec +
        QStringList{"-keyout", dir + "/ca.key", "-out", dir + "/ca.pem", "-days", "2", "-subj", "/CN=Vellumo Test CA"});
    run(QStringList{"req"} + ec +
        QStringList{"-keyout", dir + "/server.key", "-out", dir + "/server.csr", "-subj", "/CN=127.0.0.1"});
    run({"x509", "-req", "-in", dir + "/server.csr", "-CA", dir + "/ca.pem", "-CAkey", dir + "/ca.key",
         "-CAcreateserial", "-out", dir + "/server.pem", "-days", "2", "-extfile", dir + "/ext.cnf"});
    // value(0) gives a null certificate instead of crashing when the file could not be read; the
    // TLS tests then fail on their own checks.
    ca = QSslCertificate::fromPath(dir + "/ca.pem").value(0);
    server.certificate = QSslCertificate::fromPath(dir + "/server.pem").value(0);
    QFile key(dir + "/server.key");
    EXPECT_TRUE(key.open(QIODevice::ReadOnly));
    server.key = QSslKey(key.readAll(), QSsl::Ec);
  }
  // ASSERT needs a function returning void, and it leaves only this function: after a failed
  // command the constructor still goes on to the next step.
  static void run(const QStringList& arguments) {
    QProcess openssl;
    openssl.start("openssl", arguments);
    ASSERT_TRUE(openssl.waitForFinished(60000)) << arguments.join(' ').toStdString();
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
  }
  // Trusts this authority alone.
  QSslConfiguration clientTls() const {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replaces the default list of authorities instead of adding to it.
    tls.setCaCertificates({ca});
    return tls;
  }

  QSslCertificate ca;
  FakeAccountService::Tls server;
};

// The body is a run of 'x' and no real picture, so the cache can accept it only by status, type
// and length.
Answer image(qint64 size, QByteArray type = "image/png") {
  return Answer{200, QByteArray(size, 'x'), {{"Content-Type", type}}, {}};
}

class PhotoCacheTest : public ::testing::Test {
 protected:
  std::string address(const char* path) const { return (photoServer.baseUrl() + path).toStdString(); }
  std::vector<std::string> filesInFolder() const {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload yields an empty range when the folder does not exist, so "no folder"
    // and "no files" both read as an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(cache.folder(), error)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  // Compares the whole entry, fields included, so "account_photo_saved {bytes: 1234}" does not
  // match a save of another size.
  bool logged(const std::string& code) {
    const auto entries = logs.entries();
    return std::find(entries.begin(), entries.end(), "sync/" + code) != entries.end();
  }

  testing::LogCapture logs;
  testing::TempFolder folder;
  // The order of these members matters: the authority writes into `folder`, the server takes its
  // certificate, and the cache needs both the timers and the authority.
  TestAuthority authority{folder.path()};
  FakeAccountService photoServer{authority.server};
  testing::ManualClock clock;
  testing::ManualTimerSource timers{clock};
  AccountPhotoCache cache{folder / "support" / "orbisk_sync" / "account_photo", timers, authority.clientTls()};
};

TEST_F(PhotoCacheTest, AGoodImageIsKeptAsTheOnlyFile) {
  photoServer.script("GET", "/a.png", image(1234));
  const auto file = awaitTask(cache.get(address("/a.png")));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->filename().string(), AccountPhotoCache::fileNameOf(address("/a.png")));
  EXPECT_EQ(std::filesystem::file_size(*file), 1234u);
  EXPECT_TRUE(logged("account_photo_saved {bytes: 1234}"));
  EXPECT_EQ(cache.cached(address("/a.png")), file);

  // Another address replaces it on disk; the first one's file goes.
  photoServer.script("GET", "/b.png", image(10, "IMAGE/PNG"));
  // The type was sent as IMAGE/PNG, so the check for an image must ignore case.
  ASSERT_TRUE(awaitTask(cache.get(address("/b.png"))));
  EXPECT_EQ(filesInFolder(), std::vector<std::string>{AccountPhotoCache::fileNameOf(address("/b.png"))});
  EXPECT_EQ(cache.cached(address("/a.png")), std::nullopt);

  // A file already on disk is used without asking again.
  AccountPhotoCache restarted(cache.folder(), timers, authority.clientTls());
  // The restarted cache shares only the folder with the first one. An unchanged request count
  // shows that the file on disk was enough.
  const auto before = photoServer.requests.size();
  EXPECT_TRUE(awaitTask(restarted.get(address("/b.png"))));
  EXPECT_EQ(photoServer.requests.size(), before);
}

TEST_F(PhotoCacheTest, TheSizeLimitHoldsWhileTheBodyArrives) {
  photoServer.script("GET", "/limit.png", image(AccountPhotoCache::kMaxBytes));
  EXPECT_TRUE(awaitTask(cache.get(address("/limit.png"))));
  // One byte past the limit, where the body before it was exactly at the limit and was kept.
  photoServer.script("GET", "/over.png", image(AccountPhotoCache::kMaxBytes + 1));
  EXPECT_FALSE(awaitTask(cache.get(address("/over.png"))));
  photoServer.script("GET", "/huge.png", image(6 * 1024 * 1024));
  EXPECT_FALSE(awaitTask(cache.get(address("/huge.png"))));
  EXPECT_TRUE(logged("account_photo_failed {reason: too_large}"));
  // The two refused downloads neither left a partial file nor pushed out the photo kept before
  // them.
  EXPECT_EQ(filesInFolder(), std::vector<std::string>{AccountPhotoCache::fileNameOf(address("/limit.png"))});
}

TEST_F(PhotoCacheTest, AnswersThatAreNoPhotoAreRefused) {
  struct Case {
    const char* path;
    Answer answer;
    const char* reason;
  };
  // Each answer is wrong in one way where it can be. The 404 carries an image type, so only its
  // status can refuse it, and the empty one has a good status and type, so only its length can.
  const std::vector<Case> cases = {
      {"/missing.png", Answer{404, "no", {{"Content-Type", "image/png"}}, {}}, "status_404"},
      {"/page.html", Answer{200, "<html></html>", {{"Content-Type", "text/html"}}, {}}, "not_image"},
      {"/untyped", Answer{200, "x", {}, {}}, "not_image"},
      {"/empty.png", image(0), "empty"},
  };
  for (const auto& c : cases) {
    photoServer.script("GET", c.path, c.answer);
    EXPECT_FALSE(awaitTask(cache.get(address(c.path)))) << c.path;
    EXPECT_TRUE(logged(std::string("account_photo_failed {reason: ") + c.reason + "}")) << c.path;
  }
  EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(PhotoCacheTest, OnlyHttpsAddressesAreAsked) {
  FakeAccountService plain;
  plain.script("GET", "/a.png", image(10));
  // An http address with a server ready to answer, an https address without a host, and text that
  // is no address. The server's empty request list proves the first was refused before connecting.
  for (const std::string& bad : {(plain.baseUrl() + "/a.png").toStdString(), std::string("https:///a.png"),
                                std::string("not an address")}) {
    EXPECT_FALSE(awaitTask(cache.get(bad))) << bad;
  }
  EXPECT_TRUE(plain.requests.empty());
  EXPECT_TRUE(logged("account_photo_failed {reason: bad_url}"));
}

TEST_F(PhotoCacheTest, AServerWithAnUntrustedCertificateIsANetworkFailure) {
  // Built without the test's TLS settings, so it does not know the authority that signed the
  // server's certificate.
  AccountPhotoCache strict(cache.folder(), timers);
  photoServer.script("GET", "/a.png", image(10));
  EXPECT_FALSE(awaitTask(strict.get(address("/a.png"))));
  EXPECT_TRUE(logged("account_photo_failed {reason: network}"));
}

TEST_F(PhotoCacheTest, AnEmptyFileOnDiskIsReplacedAndClearRemovesTheFolder) {
  std::filesystem::create_directories(cache.folder());
  const auto file = cache.folder() / AccountPhotoCache::fileNameOf(address("/a.png"));
  { std::ofstream(file.string()).flush(); }
  // If the empty file counted as a hit, this answer would never be fetched and the size below
  // would stay 0.
  photoServer.script("GET", "/a.png", image(99));
  ASSERT_TRUE(awaitTask(cache.get(address("/a.png"))));
  EXPECT_EQ(std::filesystem::file_size(file), 99u);

  awaitTask(cache.clear());
  EXPECT_FALSE(std::filesystem::exists(cache.folder()));
  EXPECT_EQ(cache.cached(address("/a.png")), std::nullopt);
  EXPECT_TRUE(logged("account_photo_cleared {}"));
}

class SessionPhotoTest : public testing::AccountFixture {};

TEST_F(SessionPhotoTest, SigningInAsAnotherUserClearsThePhotoButTheSameUserKeepsIt) {
  // One file placed by hand is enough to stand for a photo, since clearing takes away the whole
  // folder.
  std::filesystem::create_directories(photos.folder());
  { std::ofstream((photos.folder() / "kept").string()) << "x"; }
  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  ASSERT_EQ(signIn("user-a").status, SignInStatus::ok);
  // A clear may still be running when signIn returns. Waiting first means a wrongly started one
  // would be seen by the check below.
  awaitTask(session.settled());
  EXPECT_TRUE(std::filesystem::exists(photos.folder() / "kept"));
  ASSERT_EQ(signIn("user-b").status, SignInStatus::ok);
  awaitTask(session.settled());
  EXPECT_FALSE(std::filesystem::exists(photos.folder()));
}

}  // namespace
}  // namespace vellumo
