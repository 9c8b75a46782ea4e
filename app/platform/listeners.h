// Listeners<T>: the one list of listeners behind every change stream and
// state holder.
//
// add() registers a listener and gives the Subscription that keeps it;
// tell() calls the listeners registered when it starts, in registration
// order. A listener may end its own or another's subscription, or add a new
// one (which hears from the next value on), while it is being told; one
// ended during a round is not called any more. A listener may even destroy
// the owner of the list: the round then stops. Subscriptions may outlive
// the list. One thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/subscription.h"

namespace vellumo {

template <typename T>
class Listeners {
 public:
  using Listener = std::function<void(const T&)>;

  Listeners() = default;
  Listeners(const Listeners&) = delete;
  Listeners& operator=(const Listeners&) = delete;

  [[nodiscard]] Subscription add(Listener listener) {
    const std::uint64_t id = entries_->next++;
    entries_->byId.emplace(id, std::make_shared<Listener>(std::move(listener)));
    return Subscription([weak = std::weak_ptr<Entries>(entries_), id] {
      if (auto entries = weak.lock()) entries->byId.erase(id);
    });
  }

  void tell(const T& value) {
    std::vector<std::pair<std::uint64_t, std::weak_ptr<Listener>>> round;
    round.reserve(entries_->byId.size());
    for (const auto& [id, fn] : entries_->byId) round.emplace_back(id, fn);
    const std::weak_ptr<Entries> list = entries_;
    for (const auto& [id, weakFn] : round) {
      const auto fn = weakFn.lock();
      if (!fn) continue;
      const auto live = list.lock();
      if (!live || !live->byId.contains(id)) continue;
      (*fn)(value);
      if (list.expired()) return;  // a listener destroyed the list's owner
    }
  }

  // Ends every subscription.
  void clear() { entries_->byId.clear(); }
  bool empty() const { return entries_->byId.empty(); }

 private:
  struct Entries {
    std::map<std::uint64_t, std::shared_ptr<Listener>> byId;
    std::uint64_t next = 1;
  };
  std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();
};

}  // namespace vellumo
