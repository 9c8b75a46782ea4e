// FwThemeAnimator: fades a host's app theme to a new one.
//
// The app root hands every new app theme (a light/dark switch, another
// variant) to setTheme; the animator provides on its host, frame by frame,
// the kit theme lerped from the one shown to the new one, over 200 ms and
// linearly, as the toolkit fades themes. Under reduced motion at the host,
// or for the first theme, the new theme is provided at once.
#pragma once
#include <QtCore/QObject>
#include <optional>

#include "kits/fenwyk/app_theme.h"
#include "kits/runtime/kit_animation.h"

namespace vellumo::kits {

class FwThemeAnimator {
 public:
  static constexpr std::chrono::milliseconds kDuration{200};

  // `host` must outlive the animator; clock and timers too.
  FwThemeAnimator(QObject* host, const Clock& clock, TimerSource& timers);
  void setTheme(const AppTheme& theme);
  bool isAnimating() const { return animation_.isRunning(); }
  // The kit theme currently provided on the host.
  FwTheme shown() const;

 private:
  void show(double t);
  QObject* host_;
  KitAnimation animation_;
  std::optional<AppTheme> target_;
  FwTheme from_;
};

}  // namespace vellumo::kits
