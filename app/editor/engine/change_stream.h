// ChangeStream: a synchronous broadcast of values to subscribers.
//
// Listeners run inside publish(), in subscription order; a value is never
// replayed to a later subscriber. Dropping the Subscription unsubscribes.
// The listener list is the one every state holder uses (Listeners<T>).
#pragma once

#include "platform/listeners.h"
#include "platform/subscription.h"

namespace vellumo {

template <typename T>
class ChangeStream {
 public:
  using Listener = typename Listeners<T>::Listener;
  using Subscription = vellumo::Subscription;

  [[nodiscard]] Subscription subscribe(Listener listener) { return listeners_.add(std::move(listener)); }
  void publish(const T& value) { listeners_.tell(value); }
  // Ends every subscription.
  void close() { listeners_.clear(); }

 private:
  Listeners<T> listeners_;
};

}  // namespace vellumo
