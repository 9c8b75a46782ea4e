// Process start to first frame: the real program on a fresh data folder,
// headless, against a bare Qt program that shows an empty window.
//
// Each run starts the executable with QT_QPA_PLATFORM=offscreen and
// VELLUMO_REPORT_FIRST_FRAME set, times the span from just before the
// process is spawned to the moment its "first frame" line arrives on stderr,
// then ends the process. Every run of the real program gets its own empty
// data and configuration folders, so each is a first start with an empty
// database.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kMarker = "vellumo: first frame";
// A start that has not drawn by then is broken, not slow.
constexpr int kTimeoutMs = 20000;
constexpr int kRunsForRatio = 15;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vellumo-startup-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Seconds from spawn to the marker line, or none when the program never
// drew (it ended, or the time-out passed).
std::optional<double> timeToFirstFrame(const char* executable) {
  TempFolder home;
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    if (name == "QT_QPA_PLATFORM" || name == "XDG_DATA_HOME" || name == "XDG_CONFIG_HOME") continue;
    variables.push_back(text);
  }
  variables.push_back("QT_QPA_PLATFORM=offscreen");
  variables.push_back("VELLUMO_REPORT_FIRST_FRAME=1");
  variables.push_back("XDG_DATA_HOME=" + (home.path() / "data").string());
  variables.push_back("XDG_CONFIG_HOME=" + (home.path() / "config").string());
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

  std::optional<double> seconds;
  std::string received;
  char buffer[4096];
  pollfd watch{pipeEnds[0], POLLIN, 0};
  while (!seconds) {
    const auto waited = std::chrono::steady_clock::now() - started;
    const int left = kTimeoutMs - int(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count());
    if (left <= 0 || ::poll(&watch, 1, left) <= 0) break;
    const ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (count <= 0) break;
    received.append(buffer, std::size_t(count));
    if (received.find(kMarker) != std::string::npos) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
  }
  ::kill(child, SIGTERM);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return seconds;
}

void firstFrame(benchmark::State& state, const char* executable) {
  for (auto _ : state) {
    const auto seconds = timeToFirstFrame(executable);
    if (!seconds) {
      state.SkipWithError("the program did not report its first frame");
      break;
    }
    state.SetIterationTime(*seconds);
  }
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Both programs in turn, so a machine that slows down meanwhile slows both.
void firstFrameRatio(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<double> app, bare;
    for (int run = 0; run < kRunsForRatio; ++run) {
      const auto appSeconds = timeToFirstFrame(VELLUMO_EXE);
      const auto bareSeconds = timeToFirstFrame(BARE_WINDOW_EXE);
      if (!appSeconds || !bareSeconds) {
        state.SkipWithError("a program did not report its first frame");
        return;
      }
      app.push_back(*appSeconds);
      bare.push_back(*bareSeconds);
    }
    state.counters["vellumo_median_ms"] = median(app) * 1000;
    state.counters["bare_qt_median_ms"] = median(bare) * 1000;
    state.counters["ratio"] = median(app) / median(bare);
  }
}

// Each run is a whole process start: 15 of them, reported as median and min.
void registerFirstFrame(const char* name, const char* executable) {
  benchmark::RegisterBenchmark(name, firstFrame, executable)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(15)
      ->ReportAggregatesOnly(true)
      ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

}  // namespace

BENCHMARK(firstFrameRatio)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  registerFirstFrame("firstFrame/vellumo", VELLUMO_EXE);
  registerFirstFrame("firstFrame/bare_qt_window", BARE_WINDOW_EXE);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
