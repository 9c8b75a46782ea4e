// The caller's cost of one log entry, and the writer's throughput with rotation.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "diagnostics/app_folders.h"
#include "diagnostics/diagnostic_log.h"
#include "diagnostics/file_log_sink.h"

namespace {

// This run's own folder, empty at the start of each benchmark and gone at
// its end.
const std::filesystem::path& benchFolder() {
  static const auto folder =
      std::filesystem::temp_directory_path() / ("vellumo-bench-log-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  return folder;
}

void BM_LogInfoCallerCost(benchmark::State& state) {
  auto sink = std::make_shared<vellumo::FileLogSink>(std::make_shared<vellumo::AppFolders>(benchFolder()));
  vellumo::DiagnosticLog::attachSink(sink);
  for (auto _ : state) vellumo::DiagnosticLog::info("bench", "entry_code");
  sink->flush();
  vellumo::DiagnosticLog::attachSink(nullptr);
  sink.reset();
  std::filesystem::remove_all(benchFolder());
}
BENCHMARK(BM_LogInfoCallerCost);

void BM_LogBurstWrittenWithRotation(benchmark::State& state) {
  auto sink = std::make_shared<vellumo::FileLogSink>(std::make_shared<vellumo::AppFolders>(benchFolder()));
  vellumo::DiagnosticLog::attachSink(sink);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) vellumo::DiagnosticLog::info("bench", "burst");
    sink->flush();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  vellumo::DiagnosticLog::attachSink(nullptr);
  sink.reset();
  std::filesystem::remove_all(benchFolder());
}
BENCHMARK(BM_LogBurstWrittenWithRotation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
