// The start-up benchmarks' harness: one start of a program, headless, with
// its data and configuration under a folder of the caller's, timed from just
// before the process is spawned to the moment a marker line arrives on its
// stderr; optionally its resident memory a while after that. The process is
// ended afterwards.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vellumo::bench {

// The first frame of any window, and the first frame of the workspace; the
// programs print them when VELLUMO_REPORT_FIRST_FRAME is set.
inline constexpr const char* kFirstFrameMarker = "vellumo: first frame";
inline constexpr const char* kWorkspaceFrameMarker = "vellumo: workspace frame";

// A folder of its own under the temporary folder, removed with its content.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct ProcessStart {
  double seconds = 0;       // spawn to marker
  long residentKb = -1;     // VmRSS, when asked for
  double settledSeconds = -1;  // spawn to the last CPU work, when asked for
  long peakKb = -1;            // VmHWM at that point, when asked for
  double cpuSeconds = -1;      // CPU time of all its threads by then, when asked for
};

// Starts `executable` with XDG_DATA_HOME and XDG_CONFIG_HOME under `home`
// and QT_QPA_PLATFORM=offscreen. With `settleMs` >= 0 the resident memory is
// read that long after the marker. None when the program never printed the
// marker (it ended, or 20 s passed).
std::optional<ProcessStart> startUntil(const char* executable, const std::string& marker,
                                       const std::filesystem::path& home, int settleMs = -1);

// As startUntil, then waits for the program to settle: its CPU time stops
// growing (at most one clock tick in `quietMs`). The settled time is when it
// last grew; the peak resident memory and the CPU time spent are read then.
// None when the marker never came or the program never went quiet within
// 20 s.
std::optional<ProcessStart> startAndSettle(const char* executable, const std::string& marker,
                                           const std::filesystem::path& home, int quietMs = 500);

double median(std::vector<double> values);

}  // namespace vellumo::bench
