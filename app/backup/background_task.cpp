#include "backup/background_task.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#if defined(__GLIBCXX__)
#include <cxxabi.h>
#endif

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

namespace {

// A plain thread running one body. (QThread::create wraps its function in a
// std::future, whose own catch clause meets the forced unwind of a thread
// ended from inside.)
class WorkerThread final : public QThread {
 public:
  explicit WorkerThread(std::function<void()> body) : body_(std::move(body)) {}

 protected:
  // The body and its captures stay until the thread object goes, on the
  // thread that reaps it.
  void run() override { body_(); }

 private:
  std::function<void()> body_;
};

}  // namespace

void startWorker(const std::string& name, std::function<void()> body) {
  QThread* thread = new WorkerThread(std::move(body));
  thread->setObjectName(QString::fromStdString(name));
  thread->start();
}

void reapWorker(QThread* thread) {
  // The exit notice is the body's last act: the thread is ending, and the
  // join orders everything it did before what follows here.
  thread->wait();
  delete thread;
}

// The forced unwind has no C++ object behind it, so the sanitizer's check
// of the catch clause's reference binding would report it.
#if defined(__GNUC__)
__attribute__((no_sanitize("null")))
#endif
std::exception_ptr runCapturing(const std::function<void()>& body) {
  try {
    body();
    return nullptr;
  }
#if defined(__GLIBCXX__)
  catch (abi::__forced_unwind&) {
    throw;
  }
#endif
  catch (...) {
    return std::current_exception();
  }
}

void resumeOnEventLoop(std::coroutine_handle<> handle) {
  QTimer::singleShot(0, QCoreApplication::instance(), [handle] { handle.resume(); });
}

}  // namespace background_task_detail

}  // namespace vellumo
