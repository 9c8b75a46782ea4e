// Start to settled and the peak resident memory of the real program on two
// workspaces of 90,000 pages: a tree with 1,442 top-level pages (every other
// page below one of them) and a flat one where all 90,000 are top-level.
// The sidebar reads only the top-level rows in sight, so the flat workspace
// should start and settle like the tree one.
//
// Settled is the moment the program's CPU time last grew before half a
// second without work, measured from the spawn; the memory is the peak
// resident size (VmHWM) at that moment, and the CPU time its threads spent
// by then, each in a process of its own. VELLUMO_BENCH_RUNS (default 5)
// sets the starts of each program and workspace; the figures are medians.
// The bare baseline, in the same run on the same copy of each workspace, is a
// Qt program that counts the top-level pages, reads the same first rows the
// sidebar reads with bare SQLite and shows them in a plain QListView: the
// sidebar's share of the work only, not the rest of the workspace (tabs,
// pages, inspector, the kit's fonts and icons), which the real program
// also starts.
//
// VELLUMO_BENCH_WORKSPACE names a database file (bench_search's generated
// workspace of 100,000 pages and 1,000,000 blocks, for one) to start on as
// well, against the same bare program: the real program starts on a copy of
// it once, and each timed run restarts on a fresh copy of that.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "process_start.h"
#include "workspace_folder.h"

namespace {

namespace fs = std::filesystem;
using vellumo::bench::kFirstFrameMarker;
using vellumo::bench::kWorkspaceFrameMarker;
using vellumo::bench::MadeWorkspace;
using vellumo::bench::median;
using vellumo::bench::ProcessStart;
using vellumo::bench::startAndSettle;

constexpr int kPages = 90000;
constexpr int kTreeTopLevel = 1442;
constexpr int kRuns = 5;

int runs() {
  const char* text = std::getenv("VELLUMO_BENCH_RUNS");
  return text ? std::max(1, std::atoi(text)) : kRuns;
}

const MadeWorkspace& workspaceWith(int topLevel) {
  static std::map<int, std::unique_ptr<MadeWorkspace>> made;
  auto& slot = made[topLevel];
  if (!slot) {
    slot = std::make_unique<MadeWorkspace>(VELLUMO_EXE, [topLevel](const fs::path& home) {
      return vellumo::bench::addPages(home / "data" / "Vellumo" / "vellumo.sqlite", kPages, topLevel);
    });
  }
  return *slot;
}

// One start of the real or the bare program on a fresh copy of `workspace`.
std::optional<ProcessStart> settleOn(const MadeWorkspace& workspace, bool bare) {
  if (!workspace.ready()) return std::nullopt;
  const auto home = workspace.copy();
  return bare ? startAndSettle(BARE_SIDEBAR_EXE, kFirstFrameMarker, home->path())
              : startAndSettle(VELLUMO_EXE, kWorkspaceFrameMarker, home->path());
}

std::optional<ProcessStart> settle(int topLevel, bool bare) { return settleOn(workspaceWith(topLevel), bare); }

struct Figures {
  std::vector<double> settledMs, peakMb, cpuMs;
  void add(const ProcessStart& start) {
    settledMs.push_back(start.settledSeconds * 1000);
    peakMb.push_back(double(start.peakKb) / 1024);
    cpuMs.push_back(start.cpuSeconds * 1000);
  }
};

void reportInto(benchmark::State& state, const std::string& name, const Figures& ours, const Figures& bare) {
  state.counters[name + "_settled_ms"] = median(ours.settledMs);
  state.counters[name + "_peak_mb"] = median(ours.peakMb);
  state.counters[name + "_cpu_ms"] = median(ours.cpuMs);
  state.counters["bare_" + name + "_settled_ms"] = median(bare.settledMs);
  state.counters["bare_" + name + "_peak_mb"] = median(bare.peakMb);
  state.counters["bare_" + name + "_cpu_ms"] = median(bare.cpuMs);
}

// Both workspaces and both programs in turn, so a machine that slows down
// meanwhile slows all four alike.
void sidebarStart(benchmark::State& state) {
  for (auto _ : state) {
    Figures tree, flat, bareTree, bareFlat;
    for (int run = 0, count = runs(); run < count; ++run) {
      const auto a = settle(kTreeTopLevel, false);
      const auto b = settle(kPages, false);
      const auto c = settle(kTreeTopLevel, true);
      const auto d = settle(kPages, true);
      if (!a || !b || !c || !d) {
        state.SkipWithError("a program did not report its frame or never settled");
        return;
      }
      tree.add(*a);
      flat.add(*b);
      bareTree.add(*c);
      bareFlat.add(*d);
    }
    reportInto(state, "tree", tree, bareTree);
    reportInto(state, "flat", flat, bareFlat);
    state.counters["flat_over_tree_settled"] = median(flat.settledMs) / median(tree.settledMs);
    state.counters["flat_over_tree_peak"] = median(flat.peakMb) / median(tree.peakMb);
    state.counters["flat_over_tree_cpu"] = median(flat.cpuMs) / median(tree.cpuMs);
  }
}

// The real program and the bare one in turn, restarted on copies of one
// database that the real program has started on once.
void startOn(benchmark::State& state, const fs::path& database) {
  const MadeWorkspace workspace(VELLUMO_EXE, database);
  if (!workspace.ready()) {
    state.SkipWithError("the first start on the database did not settle");
    return;
  }
  for (auto _ : state) {
    Figures ours, bare;
    for (int run = 0, count = runs(); run < count; ++run) {
      const auto a = settleOn(workspace, false);
      const auto b = settleOn(workspace, true);
      if (!a || !b) {
        state.SkipWithError("a program did not report its frame or never settled");
        return;
      }
      ours.add(*a);
      bare.add(*b);
    }
    reportInto(state, "generated", ours, bare);
  }
}

}  // namespace

BENCHMARK(sidebarStart)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (const char* database = std::getenv("VELLUMO_BENCH_WORKSPACE")) {
    benchmark::RegisterBenchmark("generatedWorkspaceStart", startOn, fs::path(database))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
