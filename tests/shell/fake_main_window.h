// FakeMainWindow: a main window bridge that records what the shell asked of
// it and lets a test put close requests to the installed handler.
#pragma once

#include <vector>

#include "shell/main_window_bridge.h"

namespace vellumo::testing {

class FakeMainWindow final : public MainWindowBridge {
 public:
  bool handle = true;
  bool fullScreen = false;
  int closes = 0;
  QString title;
  ShouldClose shouldClose;

  bool hasHandle() const override { return handle; }
  void close() override { ++closes; }
  void setFullScreen(bool on) override { fullScreen = on; }
  bool isFullScreen() const override { return fullScreen; }
  void setTitle(const QString& text) override { title = text; }
  void setShouldClose(ShouldClose handler) override { shouldClose = std::move(handler); }
};

}  // namespace vellumo::testing
