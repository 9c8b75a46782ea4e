// AppRootView: the app root over the main window. Until the database is
// ready it shows the start-up gate's splash (the theme's background), the
// failure screen when opening failed, then the workspace — an empty
// placeholder until the workspace screen exists.
//
// It owns the root's state once the workspace is shown and shows the
// root's dialogs (About, Release notes, Credits) over the window.
//
// UI thread only.
#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "startup/app_root_state.h"
#include "startup/startup_gate.h"
#include "ui_services/ui/swap_screen.h"

class QStackedLayout;

namespace vellumo {

class ActionHost;
class NoticeSink;
class ExternalLinks;

class AppRootView final : public QWidget, public AppRootViews {
 public:
  struct Services {
    std::shared_ptr<NoticeSink> notices;
    std::shared_ptr<ExternalLinks> urls;
    AppLinks links = AppLinks::fromBuild();
    // What the last workspace swap left, told on the next workspace shown.
    std::function<std::optional<SwapOutcome>()> takeSwapOutcome;
  };
  // Builds a phase's screen in place of the bare surface.
  using ScreenFactory = std::function<QWidget*(QWidget* parent)>;

  explicit AppRootView(Services services, QWidget* parent = nullptr);
  ~AppRootView() override;

  void setFailureScreen(ScreenFactory make) { makeFailure_ = std::move(make); }
  void setWorkspaceScreen(ScreenFactory make) { makeWorkspace_ = std::move(make); }
  // Shows what the phase calls for; the first time the workspace is shown
  // the root's state is made (before the workspace, which binds its
  // commands to it) and its first-frame checks run.
  void setPhase(DesktopAppStatus phase);
  // While a workspace swap runs: its screen ("Restoring…" or "Erasing…")
  // in place of any other; phases reached meanwhile are kept for later.
  void showSwap(SwapScreen::Kind kind);
  // The screen of the current phase again, built anew (after a swap).
  void showPhaseAgain();
  DesktopAppStatus phase() const { return phase_; }
  // The screen shown now.
  QWidget* currentScreen() const;

  // Null until the workspace is shown.
  AppRootState* state() const { return state_.get(); }
  // The state of the app root that `widget` is shown in, or null.
  static AppRootState* stateAbove(const QWidget* widget);
  ActionHost& actionHost() { return *host_; }

  void showAbout() override;
  void showReleaseNotes() override;
  void showCredits() override;
  void focusPane(const std::string& paneId) override;

 private:
  void showScreen(QWidget* screen);
  void showPhase();

  Services services_;
  std::unique_ptr<ActionHost> host_;
  std::unique_ptr<AppRootState> state_;
  ScreenFactory makeFailure_;
  ScreenFactory makeWorkspace_;
  QStackedLayout* stack_;
  DesktopAppStatus phase_ = DesktopAppStatus::preparing;
  bool swapShown_ = false;
};

}  // namespace vellumo
