// StartupSequence: brings the program from nothing to its first frame, in a
// fixed order: the computer's name, the services, telemetry and its start
// trace, the file log, the error hooks, fonts and licences, date formats, the
// app seeds, window preferences, the main window, the lock flag, then the UI.
//
// Every step the program can survive logs its failure under its area and goes
// on with a default; a step it cannot survive (a missing font face) fails the
// sequence. The database is not opened here: the start-up gate does that
// once the UI runs, so a slow upgrade never delays the window.
//
// UI thread only. The environment's members must outlive the sequence.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QCoroTask>

#include "l10n/app_languages.h"
#include "startup/app_seeds.h"

class QMainWindow;

namespace vellumo {

class AppFolders;
class Clock;
class DeviceInfo;
class PerfSpan;
class PlatformPreferences;
class ServiceLocator;
class Telemetry;
class TimerSource;
namespace kits {
class FwKitRoot;
class ReducedMotionSource;
}  // namespace kits

class StartupSequence {
 public:
  struct Environment {
    std::shared_ptr<AppFolders> folders;
    std::shared_ptr<PlatformPreferences> platformPreferences;
    std::shared_ptr<DeviceInfo> device;
    std::shared_ptr<kits::ReducedMotionSource> motion;
    ServiceLocator* services = nullptr;
    Clock* clock = nullptr;
    TimerSource* timers = nullptr;
    SystemLanguages system;
    // Called once the window has been drawn for the first time, after the
    // start trace has finished; may be empty.
    std::function<void()> firstFrame;
    // Called once the workspace screen has been drawn for the first time;
    // may be empty.
    std::function<void()> workspaceFrame;
  };

  explicit StartupSequence(Environment environment);
  ~StartupSequence();

  // Runs every step up to starting the UI on `window`; completes then. The
  // start trace finishes later, after the window's first frame.
  QCoro::Task<void> run(QMainWindow& window);

  const std::optional<std::string>& computerName() const { return computerName_; }
  const AppSeeds& seeds() const { return seeds_; }
  // The desktop layout read at start (the defaults until then).
  const struct DesktopLayout& desktopLayout() const;
  bool lockOn() const { return lockOn_; }
  Telemetry* telemetry() const { return telemetry_.get(); }
  // The component kit's root over the window; null until the UI has started.
  kits::FwKitRoot* kitRoot() const;

  // The start-up step that adds the font licences to the licence registry:
  // the kit's three, then "Noto Sans Mono" (its text read on first use).
  static void registerFontLicenses();

 private:
  struct Services;
  void readComputerName();
  void registerServices();
  QCoro::Task<void> startTelemetry();
  void attachFileLog();
  void loadFonts();
  void setUpWindow(QMainWindow& window, const struct DesktopLayout& layout);
  QCoro::Task<void> readLock();
  void startUi(QMainWindow& window);

  Environment env_;
  std::unique_ptr<Services> services_;
  std::shared_ptr<Telemetry> telemetry_;
  std::shared_ptr<PerfSpan> appStart_;
  std::optional<std::string> computerName_;
  AppSeeds seeds_;
  bool lockOn_ = false;
};

}  // namespace vellumo
