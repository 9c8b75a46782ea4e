// TaskScope: ties the coroutines an object starts to that object's life.
//
// A state holder, flow or view owns one TaskScope (as its last member, so it
// ends first). Every await inside that object's coroutines goes through
// scope.await(...): when the awaited task finishes after the scope ended
// (the owner was destroyed meanwhile), the coroutine does not continue with
// its code; it gets ScopeEnded instead, which unwinds it without touching
// the owner. Tasks started with scope.start(...) swallow ScopeEnded and log
// every other failure, like startDetached.
//
//   class TitleFlow {
//    public:
//     QCoro::Task<void> save(std::string text) {
//       // The task is built inside await(), so no temporary of this
//       // expression needs destroying after the suspension (GCC 12 destroys
//       // such temporaries twice): capture by reference, build, return.
//       Page page = co_await scope_.await([&] { return rename_.call(text, uid_); });
//       page_ = page;  // runs only while this flow is alive
//     }
//     void saveLater(std::string text) { scope_.start(save(std::move(text)), "title_flow"); }
//    private:
//     RenamePage& rename_;
//     std::string uid_;
//     Page page_;
//     TaskScope scope_;  // last: ends before the members above go
//   };
//
// Rules that keep it safe:
// - A `catch (...)` around a scoped await rethrows ScopeEnded (it does not
//   derive from std::exception, so `catch (const std::exception&)` never
//   sees it).
// - Code before the first await and between awaits runs while the owner is
//   alive; code after an await runs only when the await went through the
//   scope.
// UI thread only: the scope, its tokens and the awaits it guards belong to
// the thread that made the scope.
#pragma once

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace vellumo {

// Thrown out of a scoped await whose scope ended while it was pending.
// Deliberately no std::exception: handlers for ordinary failures let it pass.
struct ScopeEnded {};

// A cheap copyable view of one scope's life: alive() is true until the scope
// ends. May outlive the scope.
class LifetimeToken {
 public:
  LifetimeToken() = default;  // never alive
  bool alive() const { return alive_ && *alive_; }
  explicit operator bool() const { return alive(); }

 private:
  friend class TaskScope;
  explicit LifetimeToken(std::shared_ptr<const bool> alive) : alive_(std::move(alive)) {}
  std::shared_ptr<const bool> alive_;
};

// The awaiter scope.await() gives: awaits the task, then throws ScopeEnded
// when the scope ended meanwhile. Await it at once; never store it.
template <typename T>
class ScopedAwait {
 public:
  ScopedAwait(QCoro::Task<T> task, LifetimeToken token)
      : task_(std::move(task)), inner_(task_.operator co_await()), token_(std::move(token)) {}
  // The compiler may move the awaiter into the coroutine frame.
  ScopedAwait(ScopedAwait&& other) noexcept
      : task_(std::move(other.task_)), inner_(task_.operator co_await()), token_(std::move(other.token_)) {}
  ScopedAwait(const ScopedAwait&) = delete;
  ScopedAwait& operator=(const ScopedAwait&) = delete;
  ScopedAwait& operator=(ScopedAwait&&) = delete;

  bool await_ready() { return inner_.await_ready(); }
  template <typename Handle>
  auto await_suspend(Handle awaiting) {
    return inner_.await_suspend(awaiting);
  }
  T await_resume() {
    if (!token_.alive()) throw ScopeEnded{};
    return inner_.await_resume();
  }

 private:
  QCoro::Task<T> task_;
  decltype(std::declval<const QCoro::Task<T>&>().operator co_await()) inner_;
  LifetimeToken token_;
};

class TaskScope {
 public:
  TaskScope();
  // Ends the scope (see end()).
  ~TaskScope();
  TaskScope(const TaskScope&) = delete;
  TaskScope& operator=(const TaskScope&) = delete;

  // Awaits the task `make()` builds, for the owner of this scope. `make` is
  // called at once (capturing by reference is fine) and must return a
  // QCoro::Task. Use: `auto x = co_await scope.await([&] { return f(a); });`
  template <typename F>
    requires std::is_invocable_v<F&>
  auto await(F&& make) const {
    using TaskType = std::invoke_result_t<F&>;
    return ScopedAwait<typename TaskType::value_type>(make(), token());
  }
  // The same for a task already built and named: `co_await scope.await(std::move(task))`.
  template <typename T>
  ScopedAwait<T> await(QCoro::Task<T>&& task) const {
    return ScopedAwait<T>(std::move(task), token());
  }

  // Runs `task` without anyone awaiting it. ScopeEnded ends it quietly; any
  // other failure is handled like startDetached's (logged as uncaught, reported with `area`).
  void start(QCoro::Task<void> task, std::string area) const;

  // `fn` wrapped so that calling it after the scope ended does nothing: for
  // callbacks (timers, subscriptions, posted work) that reach the owner.
  template <typename F>
  auto bind(F fn) const {
    return [token = token(), fn = std::move(fn)](auto&&... args) mutable {
      if (token.alive()) fn(std::forward<decltype(args)>(args)...);
    };
  }

  LifetimeToken token() const { return LifetimeToken(alive_); }
  bool alive() const { return *alive_; }
  // Ends the scope now: pending scoped awaits will throw ScopeEnded and bound
  // callbacks do nothing. Idempotent; the scope stays ended.
  void end() { *alive_ = false; }

 private:
  std::shared_ptr<bool> alive_;
};

}  // namespace vellumo
