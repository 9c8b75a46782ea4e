#include "startup/ui/vellumo_application.h"

#include "log/stack_trace.h"
#include "startup/error_hooks.h"

namespace vellumo {

VellumoApplication::VellumoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VellumoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // The stack of the throw is gone by now; the handler's own is what is left.
    ErrorHooks::onUiError(std::current_exception(), StackTrace::capture(), false);
    return false;
  }
}

}  // namespace vellumo
