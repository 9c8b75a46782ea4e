// What the backup benchmarks share: files of random bytes and the
// process's resident memory.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace vellumo::bench {

// The peak resident size since the last reset, in KiB.
inline long peakKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  return 0;
}
inline long currentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
  return 0;
}
inline void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

inline void writeRandom(const std::filesystem::path& path, long bytes, std::uint64_t seed) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 random(seed);
  std::vector<std::uint64_t> chunk(1 << 17);
  for (long written = 0; written < bytes; written += static_cast<long>(chunk.size() * 8)) {
    for (auto& word : chunk) word = random();
    out.write(reinterpret_cast<const char*>(chunk.data()),
              static_cast<std::streamsize>(std::min<long>(bytes - written, static_cast<long>(chunk.size() * 8))));
  }
}

// Runs `work` once per iteration after an untimed `setUp`, gives each run's
// time as the benchmark's manual time, and answers the mean in seconds.
template <typename SetUp, typename Work>
double meanManualTime(benchmark::State& state, SetUp setUp, Work work) {
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    setUp();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    total += elapsed.count();
    state.SetIterationTime(elapsed.count());
  }
  return total / static_cast<double>(state.iterations());
}

}  // namespace vellumo::bench
