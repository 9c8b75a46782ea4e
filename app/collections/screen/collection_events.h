// How the collection screen's state holders start an event: a handler that
// returns nothing runs at once; one that returns a task runs in the
// holder's scope under the "collections" channel, so what it writes and
// loads arrives as later states.
#pragma once

#include <type_traits>
#include <utility>

#include "platform/task_scope.h"

namespace vellumo {

// `send` is the holder's handler for `event`.
template <typename Send, typename Event>
void startCollectionEvent(TaskScope& scope, Send&& send, Event event) {
  if constexpr (std::is_void_v<std::invoke_result_t<Send&, Event&&>>) {
    send(std::move(event));
  } else {
    scope.start(send(std::move(event)), "collections");
  }
}

}  // namespace vellumo
