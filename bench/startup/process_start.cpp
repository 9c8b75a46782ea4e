#include "process_start.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

extern char** environ;

namespace vellumo::bench {
namespace {

// A start that has not drawn by then is broken, not slow.
constexpr int kTimeoutMs = 20000;

long residentKbOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vellumo-startup-XXXXXX").string();
  path_ = ::mkdtemp(pattern.data());
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::optional<ProcessStart> startUntil(const char* executable, const std::string& marker,
                                       const std::filesystem::path& home, int settleMs) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    if (name == "QT_QPA_PLATFORM" || name == "XDG_DATA_HOME" || name == "XDG_CONFIG_HOME") continue;
    variables.push_back(text);
  }
  variables.push_back("QT_QPA_PLATFORM=offscreen");
  variables.push_back("VELLUMO_REPORT_FIRST_FRAME=1");
  variables.push_back("XDG_DATA_HOME=" + (home / "data").string());
  variables.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  char* argv[] = {const_cast<char*>(executable), nullptr};

  const auto started = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, executable, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    return std::nullopt;
  }

  std::optional<ProcessStart> result;
  std::string received;
  char buffer[4096];
  pollfd watch{pipeEnds[0], POLLIN, 0};
  while (!result) {
    const auto waited = std::chrono::steady_clock::now() - started;
    const int left = kTimeoutMs - int(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count());
    if (left <= 0 || ::poll(&watch, 1, left) <= 0) break;
    const ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (count <= 0) break;
    received.append(buffer, std::size_t(count));
    if (received.find(marker) != std::string::npos) {
      result = ProcessStart{std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()};
    }
  }
  if (result && settleMs >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    result->residentKb = residentKbOf(child);
  }
  ::kill(child, SIGTERM);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return result;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace vellumo::bench
