// What the store and pages benchmarks share: the program's main over one
// world, sizes from the environment, running a task to its end, numbered names, a sync sink that takes real stamps and reports nowhere, a
// file sweep that does nothing, a bare connection with cached prepared
// statements for the baselines, and the means of the timed work that each
// program prints at its end.
#pragma once

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <QCoroTask>

#include "platform/clock.h"
#include "store/write/attachment_sweep.h"
#include "store/engine/hlc_clock.h"
#include "store/write/sync_change_sink.h"

namespace vellumo::bench {

using Elapsed = std::chrono::duration<double, std::milli>;

// The body of a benchmark program: reads the benchmark flags, builds the one
// world the benchmarks share, runs them, lets `report(world)` print the
// summary, then drops the world.
template <typename World, typename Report>
int runWithWorld(int argc, char** argv, std::unique_ptr<World>& world, Report report) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  world = std::make_unique<World>();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  report(*world);
  world.reset();
  return 0;
}

// A folder under the temporary directory for this run alone: the process
// id in its name keeps two runs at once apart.
inline std::filesystem::path runFolder(const std::string& name) {
  return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

// A size from the environment variable `name` (never below `atLeast`), else
// `fallback`: a quick run sets small sizes.
inline int sizeFromEnv(const char* name, int fallback, int atLeast) {
  const char* text = std::getenv(name);
  return text ? std::max(atLeast, std::atoi(text)) : fallback;
}

template <typename T>
T finish(QCoro::Task<T> task) {
  QEventLoop loop;
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
  auto runner = [&]() -> QCoro::Task<void> {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      result = true;
    } else {
      result = co_await std::move(task);
    }
    loop.quit();
  };
  auto running = runner();
  if (!result) loop.exec();
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// "p12": a prefix and a number.
inline std::string numbered(const char* prefix, long i) {
  std::string text(prefix);
  text += std::to_string(i);
  return text;
}

// Reports go nowhere; stamps are real.
class NullSink final : public SyncChangeSink {
 public:
  void enqueue(SqlSession&, const std::string&, const std::vector<std::string>&) override {}
  std::string nextStamp() override { return stamps_.nextStamp(); }

 private:
  HlcClock stamps_{SystemClock::instance(), std::string("0123456789abcdef0123456789abcdef")};
};

// Deletes no file: the benchmarks time the database work alone.
class NoSweep final : public AttachmentSweep {
 public:
  QCoro::Task<int> sweep() override { co_return 0; }
};

// A plain connection to the benchmark's file, for the baselines.
class BareConnection {
 public:
  using Arg = std::variant<std::string, std::int64_t, double>;

  explicit BareConnection(const std::filesystem::path& file) {
    sqlite3_open(file.string().c_str(), &db_);
    sqlite3_exec(db_, "PRAGMA busy_timeout = 5000; PRAGMA secure_delete = ON;", nullptr, nullptr, nullptr);
  }
  ~BareConnection() {
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    sqlite3_close(db_);
  }
  BareConnection(const BareConnection&) = delete;
  BareConnection& operator=(const BareConnection&) = delete;

  sqlite3* handle() const { return db_; }
  void exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  // Runs `sql` (cached) to its end; answers the first column of the first
  // row, or -1.
  std::int64_t run(const char* sql, const std::vector<Arg>& args = {}) {
    sqlite3_stmt*& st = statements_[sql];
    if (st == nullptr) sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
    for (std::size_t i = 0; i < args.size(); ++i) {
      const int at = static_cast<int>(i + 1);
      if (const auto* text = std::get_if<std::string>(&args[i])) {
        sqlite3_bind_text(st, at, text->c_str(), -1, SQLITE_TRANSIENT);
      } else if (const auto* real = std::get_if<double>(&args[i])) {
        sqlite3_bind_double(st, at, *real);
      } else {
        sqlite3_bind_int64(st, at, std::get<std::int64_t>(args[i]));
      }
    }
    std::int64_t first = -1;
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) first = sqlite3_column_int64(st, 0);
    while (rc == SQLITE_ROW) rc = sqlite3_step(st);
    sqlite3_reset(st);
    return first;
  }

 private:
  sqlite3* db_ = nullptr;
  std::map<const char*, sqlite3_stmt*> statements_;
};

// The mean of the times of one piece of work over a whole run.
struct Mean {
  Elapsed sum{};
  int count = 0;

  // Reports `elapsed` as the iteration's time and adds it to the mean.
  // Google Benchmark adds up every SetIterationTime of one iteration: a
  // benchmark timing several parts of one iteration reports its whole
  // itself and adds the parts with add().
  void record(benchmark::State& state, Elapsed elapsed) {
    state.SetIterationTime(elapsed.count() / 1000.0);
    add(elapsed);
  }
  void add(Elapsed elapsed) {
    sum += elapsed;
    ++count;
  }
  double value() const { return sum.count() / count; }
};

// The mean time of each piece of work, engine and bare, over a whole run.
class EngineBareTotals {
 public:
  void record(benchmark::State& state, const std::string& work, bool engine, Elapsed elapsed) {
    totals_[work][engine].record(state, elapsed);
  }
  // Adds to the mean without reporting the iteration's time (one part of it).
  void add(const std::string& work, bool engine, Elapsed elapsed) { totals_[work][engine].add(elapsed); }
  // The mean of one piece of work; it must have been recorded.
  double mean(const std::string& work, bool engine) const { return totals_.at(work).at(engine).value(); }
  void print() const {
    for (const auto& [work, byKind] : totals_) {
      if (byKind.count(true) == 0 || byKind.count(false) == 0) continue;
      std::printf("  %-32s engine %9.3f ms  bare %9.3f ms  ratio %.2f\n", work.c_str(), byKind.at(true).value(),
                  byKind.at(false).value(), byKind.at(true).value() / byKind.at(false).value());
    }
  }

 private:
  std::map<std::string, std::map<bool, Mean>> totals_;
};

}  // namespace vellumo::bench
