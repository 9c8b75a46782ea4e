// ServiceLocatorHandle: the container itself as a service, for the few
// places that reset one lazy singleton (the services bound to the open
// database when the workspace is swapped).
//
// UI thread only.
#pragma once

#include <functional>

#include "platform/service_locator.h"

namespace vellumo {

class ServiceLocatorHandle {
 public:
  // `locator` must outlive the handle.
  explicit ServiceLocatorHandle(ServiceLocator& locator) : locator_(locator) {}
  ServiceLocatorHandle(const ServiceLocatorHandle&) = delete;
  ServiceLocatorHandle& operator=(const ServiceLocatorHandle&) = delete;

  // When T is registered, runs its dispose on the built instance and lets
  // the next lookup build a new one. A type that is not registered (the
  // container refuses its reset), or a reset that fails, changes nothing
  // and reports nothing.
  template <typename T>
  void resetLazy() {
    guarded([this] { locator_.resetLazySingleton<T>(); });
  }

  ServiceLocator& locator() { return locator_; }

 private:
  static void guarded(const std::function<void()>& reset);

  ServiceLocator& locator_;
};

}  // namespace vellumo
