// AppActivityWatcher: the person's input counts as activity for the idle
// lock — presses, hovering and the wheel inside the window, and every key
// anywhere in the program. Nothing is consumed: events go on to where they
// were going.
//
// UI thread only.
#pragma once

#include <memory>

#include <QtCore/QObject>

class QWidget;

namespace vellumo {

class AppLockIdleTimer;

class AppActivityWatcher final : public QObject {
 public:
  // Watches for as long as `window` lives, keeping `idle`.
  static AppActivityWatcher* install(QWidget* window, std::shared_ptr<AppLockIdleTimer> idle);
  ~AppActivityWatcher() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AppActivityWatcher(QWidget* window, std::shared_ptr<AppLockIdleTimer> idle);

  QWidget* window_;
  std::shared_ptr<AppLockIdleTimer> idle_;
};

}  // namespace vellumo
