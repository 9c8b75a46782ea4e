// FirstFrameWatch: tells once a window has been drawn for the first time.
//
// The window's first paint event marks the frame; the callback runs from the
// event loop right after it, once the whole window (children included) has
// been painted and handed to the screen. Header-only so that a bare Qt
// program can measure its first frame the same way.
//
// UI thread only.
#pragma once

#include <functional>
#include <utility>

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace vellumo {

class FirstFrameWatch final : public QObject {
 public:
  // Watches `window` (which owns the watch) and calls `drawn` once, after its
  // first paint. Call before the window is shown.
  static void install(QWidget& window, std::function<void()> drawn) {
    window.installEventFilter(new FirstFrameWatch(window, std::move(drawn)));
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent() && event->type() == QEvent::Paint && drawn_) {
      // The paint event comes before the children are drawn and the frame is
      // flushed; the zero timer runs after both.
      auto drawn = std::exchange(drawn_, nullptr);
      QTimer::singleShot(0, this, [this, drawn] {
        drawn();
        deleteLater();
      });
    }
    return false;
  }

 private:
  FirstFrameWatch(QWidget& window, std::function<void()> drawn) : QObject(&window), drawn_(std::move(drawn)) {}

  std::function<void()> drawn_;
};

}  // namespace vellumo
