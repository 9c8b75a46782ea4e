// The desktop host: creates the application and opens the main window.
#include <QApplication>
#include <QMainWindow>
#include <QScreen>

#include <memory>

#include "diagnostics/app_folders.h"
#include "diagnostics/diagnostic_log.h"
#include "diagnostics/file_log_sink.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vellumo");
  QApplication::setApplicationVersion("0.2.0");

  auto folders = std::make_shared<vellumo::AppFolders>();
  vellumo::DiagnosticLog::attachSink(std::make_shared<vellumo::FileLogSink>(folders));

  QMainWindow window;
  window.setObjectName("vellumo-main-window");
  window.setWindowTitle("Vellumo");
  window.setMinimumSize(900, 600);
  window.resize(1200, 800);
  if (const QScreen* screen = window.screen()) {
    window.move(screen->availableGeometry().center() - window.rect().center());
  }
  window.show();
  return app.exec();
}
