// TaskGroup: tasks that nobody awaits one by one, whose owner can still wait
// for all of them before it lets go of what they use.
//
// A detached task keeps its collaborators alive through what its frame
// holds, but not what they borrow (the clock, the timers, the folders the
// platform hands in): an owner that starts background work through a group
// awaits settled() before those go, so no job of that work is still queued
// or resumes after them.
//
// Copies share one group. UI thread only: start, settled and the ends of the
// tasks belong to the thread that made the group.
#pragma once

#include <QCoroTask>

#include <coroutine>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vellumo {

class TaskGroup {
 public:
  TaskGroup();

  // Runs `task` without anyone awaiting it; a failure is handled like
  // startDetached's (logged as uncaught, reported with `area`). The task
  // counts as running until its frame, and everything it holds, is gone.
  void start(QCoro::Task<void> task, std::string area) const;

  // Completes once no task of the group runs (at once when none does);
  // tasks started while it waits are waited for too.
  QCoro::Task<void> settled() const;

  std::size_t running() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vellumo
