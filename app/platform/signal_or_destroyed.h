// untilSignalOrDestroyed: a wait that ends when an object emits a signal or
// is destroyed, whichever comes first.
//
//   auto ended = untilSignalOrDestroyed(panel, &QFileDialog::finished);
//   panel->open();
//   co_await std::move(ended);
//
// The wait is set up as the task is made (before `panel->open()` above), so
// a signal emitted from then on is never missed. It carries no arguments:
// the signal's own values (and Qt's private-signal tag, which an awaiter
// must never bind) stay with the sender. An object destroyed without its
// signal (a reply deleted with its network manager, a panel with its
// window) ends the wait instead of leaving the awaiting coroutine suspended
// for ever. UI thread, or the sender's own thread.
#pragma once

#include <QtCore/QObject>

#include <QCoroSignal>
#include <QCoroTask>

namespace vellumo {

// Emits `woken` once, on the first `wake`.
class WakeSignal final : public QObject {
  Q_OBJECT

 public:
  void wake();

 signals:
  void woken();

 private:
  bool awake_ = false;
};

template <typename Sender, typename Signal>
QCoro::Task<void> untilSignalOrDestroyed(Sender* sender, Signal signal) {
  WakeSignal ended;
  QObject::connect(sender, signal, &ended, &WakeSignal::wake);
  QObject::connect(sender, &QObject::destroyed, &ended, &WakeSignal::wake);
  auto woken = qCoro(&ended, &WakeSignal::woken);
  co_await std::move(woken);
}

}  // namespace vellumo
