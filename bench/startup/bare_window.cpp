// The yardstick of the start-up benchmark: a Qt program that shows one empty
// window and, like the real program, says on stderr when its first frame has
// been drawn.
#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "startup/ui/first_frame_watch.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(1200, 800);
  if (std::getenv("VELLUMO_REPORT_FIRST_FRAME")) {
    vellumo::FirstFrameWatch::install(window, [] {
      std::fputs("vellumo: first frame\n", stderr);
      std::fflush(stderr);
    });
  }
  window.show();
  return app.exec();
}
