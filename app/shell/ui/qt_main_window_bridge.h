// QtMainWindowBridge: the main window bridge over a top-level QWidget.
//
// Every close request of the window (its close button, the system's quit,
// close() itself) is put to the shell's handler first: the request is held
// back while the handler decides, and the window closes once it says yes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "shell/main_window_bridge.h"

namespace vellumo {

class QtMainWindowBridge final : public QObject, public MainWindowBridge {
  Q_OBJECT

 public:
  // Watches `window`, which may be set later and may go away.
  explicit QtMainWindowBridge(QWidget* window = nullptr, QObject* parent = nullptr);

  void setWindow(QWidget* window);

  bool hasHandle() const override { return !window_.isNull(); }
  void close() override;
  void setFullScreen(bool fullScreen) override;
  bool isFullScreen() const override;
  void setTitle(const QString& title) override;
  void setShouldClose(ShouldClose handler) override { shouldClose_ = std::move(handler); }

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<void> ask(QPointer<QWidget> window);

  QPointer<QWidget> window_;
  ShouldClose shouldClose_;
  bool approved_ = false;
};

}  // namespace vellumo
