// UnitOfWork: labelled write transactions.
//
// A body is a closure run on the database worker inside one transaction
// (AppDatabase::transaction). Units nest: a unit started inside a running
// one (UnitOfWork::nested) is a savepoint of it, and its after-commit
// callbacks join the outer unit's list, so they run only after the outermost
// commit, in registration order, and never after a rollback.
#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "store/engine/app_database.h"
#include "store/write/app_failure.h"

namespace vellumo {

struct Transactions {
  // Adds `callback` to the after-commit list of the unit of work running on
  // `session` and answers true; outside any unit answers false and the
  // callback is dropped (callers that need it run it themselves).
  static bool afterCommit(SqlSession& session, std::function<void()> callback);
};

class UnitOfWork {
 public:
  // Borrows `database`, which must outlive this object.
  explicit UnitOfWork(AppDatabase& database) : database_(database) {}
  UnitOfWork(const UnitOfWork&) = delete;
  UnitOfWork& operator=(const UnitOfWork&) = delete;

  // Runs `body(SqlSession&)` in one transaction and gives its result. An
  // AppFailure passes through unchanged and unlogged; any other failure (of
  // the body, the commit or an after-commit callback) is logged as an error
  // under `label` and surfaces as StoreWriteFailure. Nothing of a failed
  // body remains.
  template <typename F>
  auto runLabelled(std::string label, F body) -> QCoro::Task<std::invoke_result_t<F, SqlSession&>>;
  // The same without the label: every failure reaches the caller as it is.
  template <typename F>
  auto transaction(F body) -> QCoro::Task<std::invoke_result_t<F, SqlSession&>> {
    return database_.transaction(std::move(body));
  }
  // A unit inside the one running on `session` (on the worker): a savepoint
  // whose writes commit with the outer unit and roll back alone on a throw.
  template <typename F>
  static auto nested(SqlSession& session, F&& body) -> std::invoke_result_t<F, SqlSession&> {
    return session.transaction(std::forward<F>(body));
  }

 private:
  // Logs `failure` under `label` and throws StoreWriteFailure.
  [[noreturn]] static void fail(const std::string& label, std::exception_ptr failure);

  AppDatabase& database_;
};

template <typename F>
auto UnitOfWork::runLabelled(std::string label, F body) -> QCoro::Task<std::invoke_result_t<F, SqlSession&>> {
  using R = std::invoke_result_t<F, SqlSession&>;
  // A named task: GCC 12 mishandles temporaries across a suspension.
  auto task = database_.transaction(std::move(body));
  std::exception_ptr failure;
  if constexpr (std::is_void_v<R>) {
    try {
      co_await task;
    } catch (const AppFailure&) {
      throw;
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) fail(label, failure);
  } else {
    std::optional<R> result;
    try {
      result.emplace(co_await task);
    } catch (const AppFailure&) {
      throw;
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) fail(label, failure);
    co_return std::move(*result);
  }
}

}  // namespace vellumo
