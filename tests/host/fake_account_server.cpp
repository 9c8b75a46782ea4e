// The fake account service as a program of its own, for runs of the real
// program: it serves the account routes and the fake Google sign-in on
// 127.0.0.1, signs in one user with two devices of this app and one of
// another, and prints one JSON line with its addresses and OAuth client.
// Each line read from standard input is answered with one JSON line: the
// requests received so far (method, path, whether a bearer token came).
// It ends when standard input closes.
// With --with-sync the service also serves the sync routes (push, pull,
// snapshot, blobs and the live feed) on the same address, for the tokens the
// account routes issue, so that programs signed in to it sync with each
// other; the account's OAuth pages stay on an address of their own.
//   fake_account_server [--with-sync]
#include <QtCore/QCoreApplication>
#include <QtCore/QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "support/fake_account_service.h"
#include "support/fake_sync_service.h"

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

// The account routes through the sync service's address: every token pair
// the account issues is known to the sync routes too, for its user and the
// device that signed in.
class SharedTokens {
 public:
  using Request = vellumo::testing::ScriptedHttpServer::Request;
  using Answer = vellumo::testing::ScriptedHttpServer::Answer;

  SharedTokens(vellumo::testing::FakeAccountService& account, vellumo::testing::FakeSyncService& sync)
      : account_(account), sync_(sync) {}
  SharedTokens(const SharedTokens&) = delete;
  SharedTokens& operator=(const SharedTokens&) = delete;

  Answer serve(const Request& request) {
    Answer answer = account_.serve(request);
    if (answer.status != 200) return answer;
    const auto reply = nlohmann::json::parse(answer.body.toStdString(), nullptr, false);
    const auto body = request.json();
    if (!reply.is_object() || !body.is_object() || !reply.contains("access_token")) return answer;
    std::pair<std::string, std::string> holder;
    if (request.path == "/v1/auth/google") {
      holder = {reply.value("user", nlohmann::json::object()).value("id", ""),
                body.value("device", nlohmann::json::object()).value("id", "")};
    } else if (request.path == "/v1/auth/refresh") {
      const auto found = holders_.find(body.value("refresh_token", ""));
      if (found == holders_.end()) return answer;
      holder = found->second;
    } else {
      return answer;
    }
    holders_[reply.value("refresh_token", "")] = holder;
    sync_.addToken(reply.value("access_token", ""), holder.first, holder.second);
    return answer;
  }

 private:
  vellumo::testing::FakeAccountService& account_;
  vellumo::testing::FakeSyncService& sync_;
  // refresh token → (user, device)
  std::map<std::string, std::pair<std::string, std::string>> holders_;
};

}  // namespace

int main(int argc, char** argv) {
  using vellumo::testing::FakeAccountService;
  using vellumo::testing::FakeSyncService;
  QCoreApplication app(argc, argv);
  const bool withSync = argc > 1 && std::strcmp(argv[1], "--with-sync") == 0;
  FakeAccountService service;
  std::unique_ptr<FakeSyncService> sync;
  std::unique_ptr<SharedTokens> tokens;
  if (withSync) {
    sync = std::make_unique<FakeSyncService>();
    tokens = std::make_unique<SharedTokens>(service, *sync);
    sync->otherRoutes = [shared = tokens.get()](const SharedTokens::Request& request) { return shared->serve(request); };
  }
  service.addUser({"user-ada", "Ada Lovelace", "ada@example.com", std::nullopt});
  service.addDevice("user-ada", device("phone", "ios", "Ada's Phone", "vellumo", "2026-12-17T18:42:00Z"));
  service.addDevice("user-ada", device("studio", "macos", "Studio iMac", "vellumo", "2026-12-10T09:05:00Z"));
  service.addDevice("user-ada", device("tablet", "android", "Tablet", "another-app", "2026-12-16T09:05:00Z"));
  service.signInAs("user-ada");
  printLine({{"service", (sync ? sync->baseUrl() : service.baseUrl()).toStdString()},
             {"authorize", service.authorizeUrl().toString().toStdString()},
             {"token", service.tokenUrl().toString().toStdString()},
             {"client_id", FakeAccountService::kClientId},
             {"client_secret", FakeAccountService::kClientSecret}});

  // Each line is a request for the log, or, with the sync routes,
  // "slow <ms>": the sync answers wait that long from now on.
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  std::string pending;
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char buffer[256];
    const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (read <= 0) {
      input.setEnabled(false);
      QCoreApplication::quit();
      return;
    }
    pending.append(buffer, static_cast<std::size_t>(read));
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (sync && line.rfind("slow ", 0) == 0) {
        sync->answerDelay = std::chrono::milliseconds(std::stoll(line.substr(5)));
        printLine({{"slow", sync->answerDelay.count()}});
        continue;
      }
      printLine(requestLog(service));
    }
  });
  return app.exec();
}
