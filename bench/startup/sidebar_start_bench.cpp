// Start to settled and the peak resident memory of the real program on two
// workspaces of 90,000 pages: a tree with 1,442 top-level pages (every other
// page below one of them) and a flat one where all 90,000 are top-level.
// The sidebar reads only the top-level rows in sight, so the flat workspace
// should start and settle like the tree one.
//
// Settled is the moment the program's CPU time last grew before half a
// second without work, measured from the spawn; the memory is the peak
// resident size (VmHWM) at that moment, each in a process of its own. The
// bare baseline, in the same run on the same copy of each workspace, is a
// Qt program that counts the top-level pages, reads the same first rows the
// sidebar reads with bare SQLite and shows them in a plain QListView: the
// sidebar's share of the work only, not the rest of the workspace (tabs,
// pages, inspector, the kit's fonts and icons), which the real program
// also starts.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <optional>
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

std::optional<ProcessStart> settle(int topLevel, bool bare) {
  const MadeWorkspace& workspace = workspaceWith(topLevel);
  if (!workspace.ready()) return std::nullopt;
  const auto home = workspace.copy();
  return bare ? startAndSettle(BARE_SIDEBAR_EXE, kFirstFrameMarker, home->path())
              : startAndSettle(VELLUMO_EXE, kWorkspaceFrameMarker, home->path());
}

struct Figures {
  std::vector<double> settledMs, peakMb;
  void add(const ProcessStart& start) {
    settledMs.push_back(start.settledSeconds * 1000);
    peakMb.push_back(double(start.peakKb) / 1024);
  }
};

// Both workspaces and both programs in turn, so a machine that slows down
// meanwhile slows all four alike.
void sidebarStart(benchmark::State& state) {
  for (auto _ : state) {
    Figures tree, flat, bareTree, bareFlat;
    for (int run = 0; run < kRuns; ++run) {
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
    state.counters["tree_settled_ms"] = median(tree.settledMs);
    state.counters["flat_settled_ms"] = median(flat.settledMs);
    state.counters["flat_over_tree_settled"] = median(flat.settledMs) / median(tree.settledMs);
    state.counters["tree_peak_mb"] = median(tree.peakMb);
    state.counters["flat_peak_mb"] = median(flat.peakMb);
    state.counters["flat_over_tree_peak"] = median(flat.peakMb) / median(tree.peakMb);
    state.counters["bare_tree_settled_ms"] = median(bareTree.settledMs);
    state.counters["bare_flat_settled_ms"] = median(bareFlat.settledMs);
    state.counters["bare_tree_peak_mb"] = median(bareTree.peakMb);
    state.counters["bare_flat_peak_mb"] = median(bareFlat.peakMb);
  }
}

}  // namespace

BENCHMARK(sidebarStart)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
