// Adapters that let a store use case with a result run as a guarded
// action's body, which answers nothing.
#pragma once

#include <QCoroTask>

#include <memory>
#include <optional>

namespace vellumo {

// Awaits `task`, keeping its result in `out` when given.
template <typename T>
QCoro::Task<void> keepResult(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out = {}) {
  T result = co_await std::move(task);
  if (out) *out = std::move(result);
}

}  // namespace vellumo
