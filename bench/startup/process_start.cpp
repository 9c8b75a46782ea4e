/*
 * Starts a program as a child process and measures its start through a pipe on its stderr and the
 * counters under /proc. Both public start functions go through runUntil, which builds the
 * environment, spawns, waits for the marker, and then calls the step it was given while the child
 * still runs. That step adds memory and CPU figures or rejects the start by returning false. Only
 * afterwards is the child ended and reaped, so everything read from /proc has to be read inside
 * the step.
 */
#include "process_start.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace vellumo::bench {
namespace {

// A start that has not drawn by then is broken, not slow.
constexpr int kTimeoutMs = 20000;

// The field is matched as a line prefix and includes its colon. std::stol skips the padding and
// stops at the unit, so "VmRSS:    5120 kB" gives 5120. The result is -1 when the file can't be
// opened or has no such line.
long statusKbOf(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  }
  return -1;
}

long residentKbOf(pid_t pid) { return statusKbOf(pid, "VmRSS:"); }

// User and system time in clock ticks, -1 once the process is gone.
long cpuTicksOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The program name stands in parentheses and may itself hold spaces or parentheses, so splitting
  // into fields starts after the last one.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  // After the name: state is field 3; utime and stime are 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

// The time all threads of the process ran, in nanoseconds, from the
// scheduler's own accounting (finer than the clock ticks of /proc/<pid>/stat).
long long cpuNanosOf(pid_t pid) {
  long long total = 0;
  std::error_code error;
  // With the error code, a directory that can't be opened gives an empty loop and a total of 0
  // instead of an exception.
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    long long ran = 0;
    if (schedstat >> ran) total += ran;
  }
  return total;
}

// Reads what the child wrote without waiting, so its pipe never fills.
void drain(int fd) {
  char buffer[4096];
  pollfd watch{fd, POLLIN, 0};
  // The zero timeout makes poll return at once, and read is called only when it won't block. At
  // end of file read returns 0, which ends the loop.
  while (::poll(&watch, 1, 0) > 0 && ::read(fd, buffer, sizeof buffer) > 0) {
  }
}

using Clock = std::chrono::steady_clock;

}  // namespace

TempFolder::TempFolder() {
  // mkdtemp replaces the six X characters in place, so it needs a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "vellumo-startup-XXXXXX").string();
  path_ = ::mkdtemp(pattern.data());
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}


namespace {

// Spawn to marker, then `after` with the child, its pipe and the start time
// while it still runs; the child is ended afterwards.
std::optional<ProcessStart> runUntil(const char* executable, const std::string& marker,
                                     const std::filesystem::path& home,
                                     const std::function<bool(ProcessStart&, pid_t, int, Clock::time_point)>& after) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    // These are left out because they are set below; otherwise the child would get two entries of
    // the same name.
    if (name == "QT_QPA_PLATFORM" || name == "XDG_DATA_HOME" || name == "XDG_CONFIG_HOME") continue;
    variables.push_back(text);
  }
  variables.push_back("QT_QPA_PLATFORM=offscreen");
  variables.push_back("VELLUMO_REPORT_FIRST_FRAME=1");
  variables.push_back("XDG_DATA_HOME=" + (home / "data").string());
  variables.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  std::vector<char*> envp;
  // The pointers refer into the strings of `variables`, which must not change until the spawn is
  // done.
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child keeps the pipe only as its stderr. With the parent's write end closed after the
  // spawn as well, read reports end of file once the child has ended, instead of waiting out the
  // timeout.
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
    // The limit covers the whole wait, not each read: after 1,500 ms, poll may wait 18,500 ms
    // more.
    const int left = kTimeoutMs - int(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count());
    if (left <= 0 || ::poll(&watch, 1, left) <= 0) break;
    const ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (count <= 0) break;
    received.append(buffer, std::size_t(count));
    // The search covers everything received so far, since a marker may be split between two reads.
    if (received.find(marker) != std::string::npos) {
      result = ProcessStart{std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()};
    }
  }
  if (result && !after(*result, child, pipeEnds[0], started)) result.reset();
  ::kill(child, SIGTERM);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return result;
}

}  // namespace

std::optional<ProcessStart> startUntil(const char* executable, const std::string& marker,
                                       const std::filesystem::path& home, int settleMs) {
  return runUntil(executable, marker, home, [settleMs](ProcessStart& start, pid_t child, int, Clock::time_point) {
    if (settleMs >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
      start.residentKb = residentKbOf(child);
    }
    return true;
  });
}

std::optional<ProcessStart> startAndSettle(const char* executable, const std::string& marker,
                                           const std::filesystem::path& home, int quietMs) {
  return runUntil(executable, marker, home, [quietMs](ProcessStart& start, pid_t child, int fd, Clock::time_point began) {
    constexpr auto kStep = std::chrono::milliseconds(10);
    long ticks = cpuTicksOf(child);
    // The tick count at the last counted work. It stays put after a single tick, so slow growth
    // still adds up: from 100, a reading of 101 changes nothing, but 102 counts as work and
    // becomes the new base.
    long quietFrom = ticks;
    Clock::time_point lastWork = Clock::now();
    while (Clock::now() - began < std::chrono::milliseconds(kTimeoutMs)) {
      std::this_thread::sleep_for(kStep);
      drain(fd);
      const long now = cpuTicksOf(child);
      if (now < 0) return false;
      if (now != ticks) {
        ticks = now;
        if (now - quietFrom > 1) {
          lastWork = Clock::now();
          quietFrom = now;
        }
      }
      if (Clock::now() - lastWork >= std::chrono::milliseconds(quietMs)) {
        // The quiet spell itself is not counted: work last seen at 1.8 s with a quietMs of 500
        // returns at about 2.3 s but reports 1.8.
        start.settledSeconds = std::chrono::duration<double>(lastWork - began).count();
        start.peakKb = statusKbOf(child, "VmHWM:");
        start.residentKb = residentKbOf(child);
        start.cpuSeconds = double(cpuNanosOf(child)) / 1e9;
        return true;
      }
    }
    return false;
  });
}


// Takes a copy, so the caller's order survives the sort. It needs at least one value; an even
// count gives the mean of the middle two, so 4, 1, 3, 2 gives 2.5.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace vellumo::bench
