// Hand-overs between threads that ThreadSanitizer cannot see.
//
// Qt's event queues, thread pool and mutexes are not built with the
// sanitizer, so work one thread queues for another through them looks
// unordered: every write before the hand-over seems to race with the reads
// after it. VELLUMO_HANDED_OVER(token) on the sending side, after the last
// write, and VELLUMO_TAKEN_OVER(token) on the receiving side, before the
// first read, tell the sanitizer what the queue guarantees. `token` is any
// address both sides know without reading the handed-over data. Outside a
// ThreadSanitizer build both are nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define VELLUMO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELLUMO_THREAD_SANITIZER 1
#endif
#endif

#if defined(VELLUMO_THREAD_SANITIZER)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#define VELLUMO_HANDED_OVER(token) __tsan_release(const_cast<void*>(static_cast<const volatile void*>(token)))
#define VELLUMO_TAKEN_OVER(token) __tsan_acquire(const_cast<void*>(static_cast<const volatile void*>(token)))
#else
#define VELLUMO_HANDED_OVER(token) static_cast<void>(token)
#define VELLUMO_TAKEN_OVER(token) static_cast<void>(token)
#endif
