// SizedThread: a thread whose stack size is chosen by its owner.
//
// std::thread takes the platform's default stack, which differs widely
// (8 MiB on Linux, 512 KiB for secondary threads on macOS); a thread that
// runs deep work on untrusted input asks for its size explicitly. Like
// std::thread, it must be joined or detached before it is destroyed.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace vellumo {

class SizedThread {
 public:
  SizedThread() = default;
  // Starts `body` on a new thread with a stack of `stackBytes`. Throws
  // std::system_error when the thread cannot be started.
  SizedThread(std::size_t stackBytes, std::function<void()> body);
  ~SizedThread();
  SizedThread(const SizedThread&) = delete;
  SizedThread& operator=(const SizedThread&) = delete;
  SizedThread(SizedThread&& other) noexcept;
  SizedThread& operator=(SizedThread&& other) noexcept;

  bool joinable() const { return started_; }
  // Whether the caller runs on this thread.
  bool isCurrent() const;
  // Waits for the body to return. Precondition: joinable() and not isCurrent().
  void join();
  // Lets the thread end on its own. Precondition: joinable().
  void detach();

 private:
  pthread_t handle_{};
  bool started_ = false;
};

}  // namespace vellumo
