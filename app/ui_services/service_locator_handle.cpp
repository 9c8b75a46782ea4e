#include "ui_services/service_locator_handle.h"

namespace vellumo {

void ServiceLocatorHandle::guarded(const std::function<void()>& reset) {
  try {
    reset();
  } catch (...) {
    // A failed reset leaves the old instance in place; the swap goes on.
  }
}

}  // namespace vellumo
