// What the sync benchmarks report about the database worker: the holds of
// the jobs of remote records and of their upkeep jobs (read from the
// statement trace), and how long an editor's save queued meanwhile waited.
// SaveProbe saves one block the way the editor does, every 20 ms while a
// piece of work runs.
#pragma once

#include <QCoroTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/blocks/block.h"
#include "model/blocks/block_text.h"
#include "store/write/save_blocks.h"
#include "store/write/store_context.h"
#include "store/write/unit_of_work.h"

#include "worker_trace.h"

namespace vellumo::bench {

struct Percentiles {
  std::size_t count = 0;
  std::size_t over100 = 0;
  double median = 0, p99 = 0, longest = 0;
  static Percentiles of(std::vector<double> ms) {
    Percentiles p;
    p.count = ms.size();
    if (ms.empty()) return p;
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double share) { return ms[static_cast<std::size_t>(share * static_cast<double>(ms.size() - 1))]; };
    p.median = at(0.5);
    p.p99 = at(0.99);
    p.longest = ms.back();
    p.over100 = static_cast<std::size_t>(std::count_if(ms.begin(), ms.end(), [](double x) { return x > 100.0; }));
    return p;
  }
  void print(const char* what) const {
    std::printf("    %-34s %7zu, median %6.1f ms, 99th %6.1f ms, longest %6.1f ms, over 100 ms %zu\n", what, count,
                median, p99, longest, over100);
  }
};

// What one piece of work left in the trace and the saves.
struct Holds {
  std::vector<WorkerTrace::RecordsJob> records;
  std::vector<WorkerTrace::UpkeepJob> upkeep;
  std::vector<double> checkpoints;
  std::vector<double> saveWaits;
  std::vector<double> saveTransactions;
  // The bare baseline of the saves' commits (BareFullSaves), when taken.
  std::vector<double> bareFullCommits;
  // The largest the WAL file grew, in bytes, when taken.
  std::uintmax_t walBytes = 0;

  // The trace's entries since it held `records`, `upkeep` and `others`.
  void keep(const WorkerTrace& trace, std::size_t recordsBefore, std::size_t upkeepBefore, std::size_t othersBefore,
            std::size_t checkpointsBefore) {
    const auto from = [](const auto& all, std::size_t before) {
      return all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size()));
    };
    saveTransactions.insert(saveTransactions.end(), from(trace.otherTransactionsMs, othersBefore),
                            trace.otherTransactionsMs.end());
    records.insert(records.end(), from(trace.recordsJobs, recordsBefore), trace.recordsJobs.end());
    upkeep.insert(upkeep.end(), from(trace.upkeepJobs, upkeepBefore), trace.upkeepJobs.end());
    checkpoints.insert(checkpoints.end(), from(trace.checkpointsMs, checkpointsBefore), trace.checkpointsMs.end());
  }

  // Whether a job's size explains its commit's time: the statements of
  // the jobs whose COMMIT was among the slowest 1% against those of all.
  void printCommitsBySize() const {
    if (records.size() < 2) return;
    std::vector<WorkerTrace::RecordsJob> bySlowness = records;
    std::sort(bySlowness.begin(), bySlowness.end(),
              [](const auto& a, const auto& b) { return a.commitMs > b.commitMs; });
    const std::size_t slowest = std::max<std::size_t>(1, bySlowness.size() / 100);
    std::vector<double> slowSizes, allSizes;
    for (std::size_t i = 0; i < bySlowness.size(); ++i) {
      allSizes.push_back(bySlowness[i].statements);
      if (i < slowest) slowSizes.push_back(bySlowness[i].statements);
    }
    std::printf("    statements per job: all jobs median %.0f, longest %.0f; the slowest 1%% of COMMITs median %.0f\n",
                Percentiles::of(allSizes).median, Percentiles::of(allSizes).longest, Percentiles::of(slowSizes).median);
  }

  // Whether a merge step's size explains its time: the pages the steps
  // asked for and the index rows they changed, of all steps against those
  // of the slowest 1% and of those over 100 ms.
  void printUpkeepBySize() const {
    if (upkeep.size() < 2) return;
    std::vector<WorkerTrace::UpkeepJob> bySlowness = upkeep;
    std::sort(bySlowness.begin(), bySlowness.end(), [](const auto& a, const auto& b) { return a.ms > b.ms; });
    const std::size_t slowest = std::max<std::size_t>(1, bySlowness.size() / 100);
    std::vector<double> pages, changes, slowPages, slowChanges, overPages, overChanges;
    for (std::size_t i = 0; i < bySlowness.size(); ++i) {
      const auto& job = bySlowness[i];
      pages.push_back(job.pages);
      changes.push_back(static_cast<double>(job.changes));
      if (i < slowest) {
        slowPages.push_back(job.pages);
        slowChanges.push_back(static_cast<double>(job.changes));
      }
      if (job.ms > 100.0) {
        overPages.push_back(job.pages);
        overChanges.push_back(static_cast<double>(job.changes));
      }
    }
    const auto least = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); };
    std::printf("    pages asked per step: all median %.0f, fewest %.0f; the slowest 1%% median %.0f; over 100 ms "
                "median %.0f\n",
                Percentiles::of(pages).median, least(pages), Percentiles::of(slowPages).median,
                Percentiles::of(overPages).median);
    std::printf("    index rows changed per step: all median %.0f, most %.0f; the slowest 1%% median %.0f; over "
                "100 ms median %.0f\n",
                Percentiles::of(changes).median, Percentiles::of(changes).longest, Percentiles::of(slowChanges).median,
                Percentiles::of(overChanges).median);
  }

  void print(const std::string& work) const {
    std::printf("  %s\n", work.c_str());
    std::vector<double> hold, commit;
    for (const auto& job : records) {
      hold.push_back(job.holdMs);
      commit.push_back(job.commitMs);
    }
    Percentiles::of(hold).print("jobs of records");
    Percentiles::of(commit).print("  their COMMIT alone");
    printCommitsBySize();
    std::vector<double> upkeepMs;
    for (const auto& job : upkeep) upkeepMs.push_back(job.ms);
    Percentiles::of(upkeepMs).print("upkeep jobs (merges, checkpoint)");
    printUpkeepBySize();
    Percentiles::of(checkpoints).print("  WAL checkpoints on the worker");
    if (walBytes > 0) std::printf("    largest WAL file: %.1f MiB\n", static_cast<double>(walBytes) / (1024.0 * 1024.0));
    if (saveWaits.empty()) return;
    Percentiles::of(saveWaits).print("editor saves, call to end");
    Percentiles::of(saveTransactions).print("  their own transaction");
    if (!bareFullCommits.empty()) Percentiles::of(bareFullCommits).print("  bare FULL commit, same rows");
  }
};

// The trace's counts at the start of a piece of work, kept into `holds`
// at its end.
class HoldsSince {
 public:
  explicit HoldsSince(const WorkerTrace& trace)
      : trace_(trace),
        records_(trace.recordsJobs.size()),
        upkeep_(trace.upkeepJobs.size()),
        others_(trace.otherTransactionsMs.size()),
        checkpoints_(trace.checkpointsMs.size()) {}
  void keepInto(Holds& holds) const { holds.keep(trace_, records_, upkeep_, others_, checkpoints_); }

 private:
  const WorkerTrace& trace_;
  std::size_t records_, upkeep_, others_, checkpoints_;
};

// One block of `pageUid` whose text an editor saves again and again.
class SaveProbe {
 public:
  static constexpr auto kSaveEvery = std::chrono::milliseconds(20);

  SaveProbe(AppDatabase& database, const StoreContext& context, HlcSource& stamps, std::string pageUid,
            std::string blockUid)
      : unitOfWork_(database), saver_(context, unitOfWork_, stamps), page_(std::move(pageUid)),
        block_(std::move(blockUid)) {}

  // Saves every kSaveEvery until `running` turns false; keeps each save's
  // time from its call to its end.
  QCoro::Task<void> saveWhile(const bool& running, std::vector<double>& waits) {
    while (running) {
      auto pause = QCoro::sleepFor(kSaveEvery);
      co_await std::move(pause);
      const auto start = std::chrono::steady_clock::now();
      auto saving = saver_.call(edited());
      co_await std::move(saving);
      waits.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }

 private:
  BlockChanges edited() {
    Block block;
    block.uid = block_;
    block.pageUid = page_;
    block.sortKey = "Z0";
    block.type = "paragraph";
    block.text = BlockText::fromJson(
        nlohmann::ordered_json::array({nlohmann::ordered_json{{"t", "typed while syncing " + std::to_string(++saves_)}}}));
    block.createdAt = Block::Time(std::chrono::milliseconds(1768478400000));
    return BlockChanges{page_, {std::move(block)}, {}};
  }

  UnitOfWork unitOfWork_;
  SaveBlocks saver_;
  std::string page_;
  std::string block_;
  long saves_ = 0;
};

}  // namespace vellumo::bench
