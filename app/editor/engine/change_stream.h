// ChangeStream: a synchronous broadcast of values to subscribers.
//
// Listeners run inside publish(), in subscription order; a value is never
// replayed to a later subscriber. Dropping the Subscription unsubscribes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace vellumo {

template <typename T>
class ChangeStream {
 public:
  using Listener = std::function<void(const T&)>;

  class Subscription {
   public:
    Subscription() = default;
    Subscription(std::weak_ptr<std::map<std::uint64_t, Listener>> listeners, std::uint64_t id)
        : listeners_(std::move(listeners)), id_(id) {}
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept {
      cancel();
      listeners_ = std::move(other.listeners_);
      id_ = other.id_;
      other.listeners_.reset();
      return *this;
    }
    ~Subscription() { cancel(); }
    void cancel() {
      if (auto listeners = listeners_.lock()) listeners->erase(id_);
      listeners_.reset();
    }

   private:
    std::weak_ptr<std::map<std::uint64_t, Listener>> listeners_;
    std::uint64_t id_ = 0;
  };

  [[nodiscard]] Subscription subscribe(Listener listener) {
    const auto id = nextId_++;
    listeners_->emplace(id, std::move(listener));
    return Subscription(listeners_, id);
  }
  void publish(const T& value) {
    const auto listeners = *listeners_;  // a listener may unsubscribe while running
    for (const auto& [id, listener] : listeners) {
      if (listeners_->count(id) != 0) listener(value);
    }
  }
  // Ends every subscription.
  void close() { listeners_->clear(); }

 private:
  std::shared_ptr<std::map<std::uint64_t, Listener>> listeners_ = std::make_shared<std::map<std::uint64_t, Listener>>();
  std::uint64_t nextId_ = 1;
};

}  // namespace vellumo
