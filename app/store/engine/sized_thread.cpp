/*
 * Runs a callable on a POSIX thread with a requested stack size, handing it over on the heap so
 * that the new thread frees it after running it. The flag started_ tells whether the handle still
 * needs a join or a detach: both clear it, a move passes it on, and destroying or assigning over
 * an object that has it set terminates the process.
 */
#include "store/engine/sized_thread.h"

#include <exception>
#include <memory>
#include <system_error>
#include <utility>

namespace vellumo {
namespace {

void* runBody(void* raw) {
  const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(raw));
  (*body)();
  return nullptr;
}

}  // namespace

SizedThread::SizedThread(std::size_t stackBytes, std::function<void()> body) {
  pthread_attr_t attributes;
  if (const int rc = pthread_attr_init(&attributes); rc != 0) throw std::system_error(rc, std::generic_category());
  int rc = pthread_attr_setstacksize(&attributes, stackBytes);
  // The new thread may read the body after this constructor has returned, so it cannot live on
  // this stack.
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  if (rc == 0) rc = pthread_create(&handle_, &attributes, &runBody, owned.get());
  pthread_attr_destroy(&attributes);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), "cannot start a thread");
  owned.release();  // the thread owns its body now
  started_ = true;
}

SizedThread::~SizedThread() {
  // As with std::thread, destroying a running thread is a programming error.
  if (started_) std::terminate();
}

SizedThread::SizedThread(SizedThread&& other) noexcept
    : handle_(other.handle_), started_(std::exchange(other.started_, false)) {}

SizedThread& SizedThread::operator=(SizedThread&& other) noexcept {
  if (started_) std::terminate();
  handle_ = other.handle_;
  started_ = std::exchange(other.started_, false);
  return *this;
}

// The flag is tested first because a joined or ended thread's id can be reused.
bool SizedThread::isCurrent() const { return started_ && pthread_equal(handle_, pthread_self()) != 0; }

void SizedThread::join() {
  pthread_join(handle_, nullptr);
  started_ = false;
}

void SizedThread::detach() {
  pthread_detach(handle_);
  started_ = false;
}

}  // namespace vellumo
