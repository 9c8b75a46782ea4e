// GlobalInputHandlers: feeds KeyboardMode from every input event of the app.
//
// One event filter on the application object: a key press anywhere turns
// keyboard mode on, a mouse, tablet or touch press turns it off. The filter
// never consumes an event. ensureInstalled() is cheap after the first call;
// every interactive kit control calls it when it is created.
#pragma once

namespace vellumo::kits {

class GlobalInputHandlers {
 public:
  // Installs the filter once per process; needs a QGuiApplication.
  static void ensureInstalled();
  static bool isInstalled();
};

}  // namespace vellumo::kits
