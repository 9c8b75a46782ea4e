// SharedValue<T>: an immutable value that its copies share instead of
// copying. A long list can go from a query on the database worker to a
// state holder and on to a view at the cost of one list; each holder keeps
// it alive as long as it needs it. The value is never changed once made, so
// holders on different threads may read it at once.
//
// Two are equal when they hold equal values: holding the very same one
// answers at once, without comparing.
#pragma once

#include <concepts>
#include <memory>

namespace vellumo {

template <typename T>
class SharedValue {
 public:
  SharedValue() : value_(std::make_shared<const T>()) {}
  explicit SharedValue(T value) : value_(std::make_shared<const T>(std::move(value))) {}

  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_.get(); }

  friend bool operator==(const SharedValue& a, const SharedValue& b)
    requires std::equality_comparable<T>
  {
    return a.value_ == b.value_ || *a.value_ == *b.value_;
  }

 private:
  std::shared_ptr<const T> value_;
};

}  // namespace vellumo
