// awaitTask: runs a QCoro task to its end in a nested event loop and gives
// its result, rethrowing its failure.
//
// Use this instead of QCoro::waitFor, which (in QCoro 0.8) never returns
// when the awaited task fails.
#pragma once

#include <exception>
#include <optional>
#include <utility>

#include <QCoroTask>
#include <QEventLoop>

namespace vellumo::testing {

template <typename T>
T awaitTask(QCoro::Task<T> task) {
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
  std::exception_ptr failure;
  bool done = false;
  QEventLoop loop;
  auto runner = [&]() -> QCoro::Task<void> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        result = true;
      } else {
        result = co_await std::move(task);
      }
    } catch (...) {
      failure = std::current_exception();
    }
    done = true;
    loop.quit();
  };
  auto running = runner();
  if (!done) loop.exec();
  if (failure) std::rethrow_exception(failure);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace vellumo::testing
