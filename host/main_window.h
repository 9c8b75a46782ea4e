// MainWindow: the program's one window, hosting the application's root view.
#pragma once

#include <QMainWindow>

namespace vellumo {

class AppDelegate;
class ChannelMessenger;
class PluginRegistry;

class MainWindow : public QMainWindow {
 public:
  MainWindow();

  // Puts `root` into the window without changing the window's frame,
  // registers the platform plugins, then opens "vellumo/files" (handing it to
  // `delegate`, which may be null) and "vellumo/appearance". Call once.
  void setUp(QWidget* root, AppDelegate* delegate, PluginRegistry& registry, ChannelMessenger& messenger);
};

// Switches every window of the program to the dark or the light appearance.
void applyAppearance(bool dark);

}  // namespace vellumo
