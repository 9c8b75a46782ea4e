// Start to the workspace's first frame, and the resident memory with a large
// workspace open, against the bare Qt window of the start-up benchmark in
// the same run.
//
// Three data folders: an empty one (a first start), one with 10,000 pages
// and 30 tabs open (kept in the tab preferences, each on its own page), and
// one with 100,000 pages for the memory figure. Each is made once: a first
// start of the real program creates the database, then the pages are added
// with SQLite and the tabs written into its preference file. Every timed run
// starts on a fresh copy, so each is the same restart.
#include <benchmark/benchmark.h>

#include <QSettings>
#include <QString>

#include <cstdio>
#include <filesystem>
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
using vellumo::bench::median;
using vellumo::bench::startUntil;
using vellumo::bench::TempFolder;
using vellumo::bench::workspacePageUid;

constexpr int kRunsForRatio = 9;
// Long enough after the frame for the watched queries' first results.
constexpr int kMemorySettleMs = 2000;

// `tabs` tabs, the n-th on the n-th page, the first one active.
void openTabs(const fs::path& home, int tabs) {
  QSettings settings(QString::fromStdString((home / "config" / "Vellumo" / "Vellumo.conf").string()),
                     QSettings::IniFormat);
  std::string list = "[";
  for (int i = 0; i < tabs; ++i) {
    if (i) list += ",";
    list += R"({"id":"bench-tab-)" + std::to_string(i) + R"(","location":{"type":"page","uid":")" +
            workspacePageUid(i) + R"("}})";
  }
  list += "]";
  settings.setValue("vellumo.desktop_open_tabs", QString::fromStdString(list));
  settings.setValue("vellumo.desktop_active_tab", QStringLiteral("bench-tab-0"));
  settings.sync();
}

using Workspace = vellumo::bench::MadeWorkspace;

const Workspace& workspaceOf(int pages, int tabs) {
  static std::map<std::pair<int, int>, std::unique_ptr<Workspace>> made;
  auto& slot = made[{pages, tabs}];
  if (!slot) {
    slot = std::make_unique<Workspace>(VELLUMO_EXE, [pages, tabs](const fs::path& home) {
      if (pages > 0 && !vellumo::bench::addPages(home / "data" / "Vellumo" / "vellumo.sqlite", pages, pages)) {
        return false;
      }
      if (tabs > 0) openTabs(home, tabs);
      return true;
    });
  }
  return *slot;
}

// One start of the real program on a copy of the workspace (a fresh empty
// folder for 0 pages), or of the bare window.
std::optional<vellumo::bench::ProcessStart> startOnce(int pages, int tabs, bool bare, int settleMs = -1) {
  if (bare) {
    TempFolder home;
    return startUntil(BARE_WINDOW_EXE, kFirstFrameMarker, home.path(), settleMs);
  }
  if (pages == 0 && tabs == 0) {
    TempFolder home;
    return startUntil(VELLUMO_EXE, kWorkspaceFrameMarker, home.path(), settleMs);
  }
  const Workspace& workspace = workspaceOf(pages, tabs);
  if (!workspace.ready()) return std::nullopt;
  auto home = workspace.copy();
  return startUntil(VELLUMO_EXE, kWorkspaceFrameMarker, home->path(), settleMs);
}

// The workspace's first frame against the bare window's, in turn, so a
// machine that slows down meanwhile slows both.
void workspaceFrameRatio(benchmark::State& state, int pages, int tabs) {
  for (auto _ : state) {
    std::vector<double> app, bare;
    for (int run = 0; run < kRunsForRatio; ++run) {
      const auto appStart = startOnce(pages, tabs, false);
      const auto bareStart = startOnce(0, 0, true);
      if (!appStart || !bareStart) {
        state.SkipWithError("a program did not report its frame");
        return;
      }
      app.push_back(appStart->seconds);
      bare.push_back(bareStart->seconds);
    }
    state.counters["vellumo_median_ms"] = median(app) * 1000;
    state.counters["bare_qt_median_ms"] = median(bare) * 1000;
    state.counters["ratio"] = median(app) / median(bare);
  }
}

// Resident memory with the workspace open, against the bare window's.
void residentMemory(benchmark::State& state, int pages) {
  for (auto _ : state) {
    const auto appStart = startOnce(pages, 0, false, kMemorySettleMs);
    const auto bareStart = startOnce(0, 0, true, kMemorySettleMs);
    if (!appStart || !bareStart || appStart->residentKb < 0 || bareStart->residentKb < 0) {
      state.SkipWithError("a program did not report its frame or its memory");
      return;
    }
    state.counters["vellumo_rss_mb"] = double(appStart->residentKb) / 1024;
    state.counters["bare_qt_rss_mb"] = double(bareStart->residentKb) / 1024;
  }
}

}  // namespace

BENCHMARK_CAPTURE(workspaceFrameRatio, empty_database, 0, 0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(workspaceFrameRatio, pages_10000_tabs_30, 10000, 30)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(residentMemory, pages_100000, 100000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
