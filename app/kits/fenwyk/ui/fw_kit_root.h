// FwKitRoot: what the app root places on its window for the kits.
//
// Installs, on a top-level window: the app theme (faded by FwThemeAnimator
// on every later change, and applied to the window's palette for plain Qt
// widgets), the configuration scope, the media information (the platform's
// reduced-motion setting and the text scale its owner sets), the clock and timers of the animated
// controls (FwKitTime), the overlay and route host, and the
// keyboard-mode input filter. The window owns the root; the clock, timers
// and reduced-motion source must outlive it.
#pragma once
#include <QtWidgets/QWidget>

#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_config.h"
#include "kits/fenwyk/fw_theme_animator.h"
#include "kits/fenwyk/reduced_motion_source.h"

namespace vellumo::kits {

class FwKitRoot final : public QObject {
 public:
  FwKitRoot(QWidget* window, const Clock& clock, TimerSource& timers, ReducedMotionSource& motion);

  // The app theme of the user's choice; fades from the shown one.
  void setAppTheme(const AppTheme& theme);
  void setConfig(const FwConfig& config);
  // Asks the platform again (for example after a settings-changed signal).
  void refreshMotion();
  // Scales the kits' text in the whole window by `scale` (1 at start): the
  // styles that follow their scope restyle, and every widget is measured
  // and painted again.
  void setTextScale(double scale);
  double textScale() const { return textScale_; }

 private:
  QWidget* window_;
  void provideMedia();

  ReducedMotionSource& motion_;
  FwThemeAnimator animator_;
  double textScale_ = 1.0;
};

}  // namespace vellumo::kits
