// The CPU time of the whole process over the timed parts of a benchmark's
// iterations, every thread included: a type change runs on the database
// worker, so the CPU time Google Benchmark gives (the calling thread's)
// says nothing of it, and on a loaded machine the wall time says as much
// about the other programs.
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>

namespace vellumo::bench {

class ProcessCpu {
 public:
  void start() { started_ = now(); }
  void stop() {
    total_ += now() - started_;
    ++runs_;
  }
  // The mean over the timed parts, in milliseconds, as the counter "cpu_ms".
  void report(benchmark::State& state) const {
    if (runs_ > 0) state.counters["cpu_ms"] = total_ * 1000.0 / runs_;
  }

 private:
  static double now() {
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
  }

  double started_ = 0;
  double total_ = 0;
  int runs_ = 0;
};

}  // namespace vellumo::bench
