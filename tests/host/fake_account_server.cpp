// The fake account service as a program of its own, for runs of the real
// program: it serves the account routes and the fake Google sign-in on
// 127.0.0.1, signs in one user with two devices of this app and one of
// another, and prints one JSON line with its addresses and OAuth client.
// Each line read from standard input is answered with one JSON line: the
// requests received so far (method, path, whether a bearer token came).
// It ends when standard input closes.
//   fake_account_server
#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "support/fake_account_service.h"

namespace {

nlohmann::json device(const std::string& id, const std::string& platform, const std::string& name,
                      const std::string& app, const std::string& seen) {
  return {{"id", id},     {"app_id", app},          {"platform", platform},
          {"name", name}, {"app_version", "0.2.0"}, {"created_at", "2026-01-01T00:00:00Z"},
          {"last_seen_at", seen}};
}

void printLine(const nlohmann::json& line) {
  std::cout << line.dump() << std::endl;
}

nlohmann::json requestLog(const vellumo::testing::FakeAccountService& service) {
  nlohmann::json log = nlohmann::json::array();
  for (const auto& request : service.requests) {
    log.push_back({{"method", request.method.toStdString()},
                   {"path", request.path.toStdString()},
                   {"bearer", request.header("authorization").startsWith("Bearer ")}});
  }
  return log;
}

}  // namespace

int main(int argc, char** argv) {
  using vellumo::testing::FakeAccountService;
  QCoreApplication app(argc, argv);
  FakeAccountService service;
  service.addUser({"user-ada", "Ada Lovelace", "ada@example.com", std::nullopt});
  service.addDevice("user-ada", device("phone", "ios", "Ada's Phone", "vellumo", "2026-12-17T18:42:00Z"));
  service.addDevice("user-ada", device("studio", "macos", "Studio iMac", "vellumo", "2026-12-10T09:05:00Z"));
  service.addDevice("user-ada", device("tablet", "android", "Tablet", "another-app", "2026-12-16T09:05:00Z"));
  service.signInAs("user-ada");
  printLine({{"service", service.baseUrl().toStdString()},
             {"authorize", service.authorizeUrl().toString().toStdString()},
             {"token", service.tokenUrl().toString().toStdString()},
             {"client_id", FakeAccountService::kClientId},
             {"client_secret", FakeAccountService::kClientSecret}});

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char buffer[256];
    const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (read <= 0) {
      input.setEnabled(false);
      QCoreApplication::quit();
      return;
    }
    for (ssize_t i = 0; i < read; ++i) {
      if (buffer[i] == '\n') printLine(requestLog(service));
    }
  });
  return app.exec();
}
