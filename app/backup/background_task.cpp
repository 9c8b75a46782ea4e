#include "backup/background_task.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace vellumo {

void WorkerLife::onEnded(std::function<void()> callback) {
  if (ended_) {
    callback();
    return;
  }
  callbacks_.push_back(std::move(callback));
}

void WorkerLife::markEnded() {
  if (ended_) return;
  ended_ = true;
  for (const auto& callback : std::exchange(callbacks_, {})) callback();
}

namespace background_task_detail {

void startWorker(const std::string& name, std::function<void()> body) {
  QThread* thread = QThread::create(std::move(body));
  thread->setObjectName(QString::fromStdString(name));
  QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread->start();
}

void resumeOnEventLoop(std::coroutine_handle<> handle) {
  QTimer::singleShot(0, QCoreApplication::instance(), [handle] { handle.resume(); });
}

}  // namespace background_task_detail

}  // namespace vellumo
