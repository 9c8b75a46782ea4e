// Linked into every program of the ThreadSanitizer build only.
//
// QProcess starts its child with clone(CLONE_VM | CLONE_VFORK): the child
// runs in the parent's memory, with the parent thread's thread-local state,
// until it calls exec. ThreadSanitizer's own state for that thread lives
// there too, and the functions the child calls before exec go through its
// interceptors, which leave that state broken for the parent: from then on
// the thread's mutex locks are no longer recorded, and every hand-over it
// makes under a mutex is reported as a race. ThreadSanitizer turns vfork()
// into fork() for this reason, but it does not see clone().
//
// This wrapper gives such a child a copy of the parent's memory instead of
// the parent's memory itself. The parent still waits until the child has
// called exec (CLONE_VFORK stays), and the child reports a failed start
// through its pipe as before.
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int clone(int (*body)(void*), void* stack, int flags, void* arg, ...) {
  // The optional arguments; the engine reads only those `flags` ask for.
  va_list rest;
  va_start(rest, arg);
  auto* parentTid = va_arg(rest, pid_t*);
  void* tls = va_arg(rest, void*);
  auto* childTid = va_arg(rest, pid_t*);
  va_end(rest);
  using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
  static const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
  if ((flags & CLONE_VM) != 0 && (flags & CLONE_VFORK) != 0) flags &= ~CLONE_VM;
  return next(body, stack, flags, arg, parentTid, tls, childTid);
}
