// AppLockGate: while the program is locked, the lock screen covers the whole
// window (menus included) above the workspace, which stays built and keeps
// its state but hears no keys or shortcuts. The screen asks for the
// unlock by itself when it appears and each time the lock engages again,
// once the program is in the foreground; "Unlock" asks again after a
// cancelled prompt.
//
// UI thread only.
#pragma once

#include <functional>
#include <memory>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include "platform/subscription.h"
#include "platform/task_scope.h"

namespace vellumo {

class AppLockController;
class StyledLabel;
namespace kits {
class TyButton;
}

struct AppLockScreenParts {
  // Makes the 72 by 72 logo; none: no logo.
  std::function<QWidget*(QWidget* parent)> logo;
  // Whether the program is in the foreground; none: the application's state.
  std::function<bool()> inForeground;
};

class AppLockScreen final : public QWidget {
 public:
  AppLockScreen(AppLockController& lock, AppLockScreenParts parts, QWidget* parent);
  ~AppLockScreen() override;

  // Asks for the unlock when one is pending and the program is in front.
  void check();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Tab stays on the screen: the workspace behind takes no focus.
  bool focusNextPrevChild(bool next) override;

 private:
  void schedule();
  void unlock();
  void retranslate();

  AppLockController& lock_;
  AppLockScreenParts parts_;
  bool promptPending_ = true;
  int seenLockCount_ = 0;
  StyledLabel* title_ = nullptr;
  StyledLabel* body_ = nullptr;
  kits::TyButton* button_ = nullptr;
  Subscription following_;
  TaskScope scope_;
};

class AppLockGate final : public QObject {
 public:
  // Follows `lock` over `window` for as long as the window lives, keeping it.
  static AppLockGate* install(QWidget* window, std::shared_ptr<AppLockController> lock, AppLockScreenParts parts);
  ~AppLockGate() override;

  AppLockScreen* screen() const { return screen_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AppLockGate(QWidget* window, std::shared_ptr<AppLockController> lock, AppLockScreenParts parts);
  void follow(bool locked);

  QWidget* window_;
  std::shared_ptr<AppLockController> lock_;
  AppLockScreenParts parts_;
  QPointer<AppLockScreen> screen_;
  Subscription following_;
};

}  // namespace vellumo
