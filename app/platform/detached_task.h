// startDetached: runs a task that nobody awaits.
//
// An exception escaping a detached coroutine would otherwise vanish with its
// frame (or, thrown into the event loop, end the program): here it is
// logged under "platform" (kUncaughtArea) and handed, with the `area` of
// the starter, to the uncaught-error hook, if one is set.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include <QCoroTask>

namespace vellumo {

// The log area of every failure that escapes a detached task.
inline constexpr const char* kUncaughtArea = "platform";

// Runs `task` to its end without waiting for it.
void startDetached(QCoro::Task<void> task, std::string area);

// Start-up installs the report of uncaught errors here (the platform error
// hook); it receives the area and the exception after it has been logged.
void setUncaughtErrorHook(std::function<void(const std::string& area, std::exception_ptr)> hook);

}  // namespace vellumo
