// HandOverTarget: runs work queued from any thread on the thread it lives on.
//
// The work waits in a queue of our own under a std::mutex, which
// ThreadSanitizer sees, so what the sender wrote before posting is ordered
// before the work. Each post wakes the object through its event queue with a
// copy of a plain event that Qt makes: the application's event filters look
// at every event before this object does, and they read nothing the sending
// thread wrote. Work still queued when the object is deleted is dropped
// unrun.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace vellumo {

class HandOverTarget : public QObject {
 public:
  using QObject::QObject;

  // Any thread: queues `work` to run on this object's thread. Whatever
  // `work` throws is the caller's to catch inside it.
  void post(std::function<void()> work) {
    {
      std::lock_guard lock(mutex_);
      queued_.push_back(std::move(work));
    }
    QCoreApplication::postEvent(this, wakeUp_.clone());
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() != kind()) return QObject::event(event);
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      if (queued_.empty()) return true;
      work = std::move(queued_.front());
      queued_.pop_front();
    }
    work();
    return true;
  }

 private:
  static QEvent::Type kind() {
    static const QEvent::Type registered = static_cast<QEvent::Type>(QEvent::registerEventType());
    return registered;
  }

  const QEvent wakeUp_{kind()};
  std::mutex mutex_;
  std::deque<std::function<void()>> queued_;
};

}  // namespace vellumo
