// Waits in the event loop until `done()` holds, looking every 50 ms: no
// busy loop takes the processor from the work it waits for. A look that
// itself waits for the database (a count) never starts another look
// inside it.
#pragma once

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <functional>

namespace vellumo::bench {

inline void waitUntil(const std::function<bool()>& done) {
  if (done()) return;
  QEventLoop loop;
  QTimer look;
  look.setInterval(50);
  look.setSingleShot(true);
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (done()) {
      loop.quit();
    } else {
      look.start();
    }
  });
  look.start();
  loop.exec();
}

}  // namespace vellumo::bench
