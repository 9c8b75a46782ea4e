// HandOverTarget: runs work queued from any thread on the thread it lives on.
//
// The work goes through the object's event queue, like a queued call, and
// the hand-over is marked for ThreadSanitizer (which cannot see Qt's queue),
// so what the sender wrote before posting is ordered before the work. Work
// still queued when the object is deleted is dropped unrun.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>

#include "platform/thread_sanitizer.h"

namespace vellumo {

class HandOverTarget : public QObject {
 public:
  using QObject::QObject;

  // Any thread: queues `work` to run on this object's thread. Whatever
  // `work` throws is the caller's to catch inside it.
  void post(std::function<void()> work) {
    auto* handed = new Work(std::move(work));
    VELLUMO_HANDED_OVER(handed);
    QCoreApplication::postEvent(this, handed);
  }

 protected:
  bool event(QEvent* event) override {
    // Before anything reads the event: it was written on the posting thread.
    VELLUMO_TAKEN_OVER(event);
    if (event->type() != Work::kind()) return QObject::event(event);
    static_cast<Work*>(event)->run();
    return true;
  }

 private:
  class Work : public QEvent {
   public:
    explicit Work(std::function<void()> work) : QEvent(kind()), work_(std::move(work)) {}
    // Deleted unrun when the target goes first, on the thread deleting it.
    ~Work() override { VELLUMO_TAKEN_OVER(this); }
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

    static Type kind() {
      static const Type registered = static_cast<Type>(QEvent::registerEventType());
      return registered;
    }
    void run() { work_(); }

   private:
    std::function<void()> work_;
  };
};

}  // namespace vellumo
