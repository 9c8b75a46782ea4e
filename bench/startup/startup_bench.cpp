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

#include <optional>
#include <vector>

#include "process_start.h"

namespace {

using vellumo::bench::median;

constexpr int kRunsForRatio = 15;

// Seconds from spawn to the first frame, each a first start on an empty
// data folder.
std::optional<double> timeToFirstFrame(const char* executable) {
  vellumo::bench::TempFolder home;
  const auto start = vellumo::bench::startUntil(executable, vellumo::bench::kFirstFrameMarker, home.path());
  return start ? std::optional<double>(start->seconds) : std::nullopt;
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
