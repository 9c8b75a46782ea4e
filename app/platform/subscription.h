// Subscription: a scoped registration of a listener.
//
// Holding it keeps the listener registered; destroying or resetting it ends
// the registration. The source it came from may go first: the subscription
// then has nothing left to end. Move-only.
//
//   Subscription sub = holder.subscribe([this](const State& s) { render(s); });
//   // member of the view: the listener ends with the view.
#pragma once

#include <functional>
#include <utility>

namespace vellumo {

class Subscription {
 public:
  Subscription() = default;
  // `end` is called once, when the subscription ends; it must not throw and
  // must cope with its source being gone.
  explicit Subscription(std::function<void()> end) : end_(std::move(end)) {}
  ~Subscription() { reset(); }
  Subscription(Subscription&& other) noexcept : end_(std::exchange(other.end_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      reset();
      end_ = std::exchange(other.end_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  // Ends the registration now; idempotent.
  void reset() {
    if (auto end = std::exchange(end_, nullptr)) end();
  }
  bool active() const { return static_cast<bool>(end_); }

 private:
  std::function<void()> end_;
};

}  // namespace vellumo
