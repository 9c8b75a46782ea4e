// The caller's cost of one log entry, and the writer's throughput with rotation.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "log/app_folders.h"
#include "log/diagnostic_log.h"
#include "log/file_log_sink.h"

namespace {

// A folder of this run's own (the process id in its name), empty while a
// benchmark's sink writes into it and gone after it.
struct ScratchFolder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vellumo-bench-log-" + std::to_string(::getpid()));
  ScratchFolder() { std::filesystem::remove_all(path); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() { std::filesystem::remove_all(path); }
};

void BM_LogInfoCallerCost(benchmark::State& state) {
  const ScratchFolder folder;
  auto sink = std::make_shared<vellumo::FileLogSink>(std::make_shared<vellumo::AppFolders>(folder.path));
  vellumo::DiagnosticLog::attachSink(sink);
  for (auto _ : state) vellumo::DiagnosticLog::info("bench", "entry_code");
  sink->flush();
  vellumo::DiagnosticLog::attachSink(nullptr);
}
BENCHMARK(BM_LogInfoCallerCost);

void BM_LogBurstWrittenWithRotation(benchmark::State& state) {
  const ScratchFolder folder;
  auto sink = std::make_shared<vellumo::FileLogSink>(std::make_shared<vellumo::AppFolders>(folder.path));
  vellumo::DiagnosticLog::attachSink(sink);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) vellumo::DiagnosticLog::info("bench", "burst");
    sink->flush();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  vellumo::DiagnosticLog::attachSink(nullptr);
}
BENCHMARK(BM_LogBurstWrittenWithRotation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
