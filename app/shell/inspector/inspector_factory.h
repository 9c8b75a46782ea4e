// makeInspectorController: the inspector's state holder of one page over
// the services of the container.
#pragma once

#include <memory>
#include <string>

#include "shell/inspector/inspector_controller.h"

namespace vellumo {

class ServiceLocator;

// Over the container's database, ComputePageStats and LoadBacklinks; the
// OpenEditorCache when one is registered (without it the stored blocks are
// counted). The controller is not started.
std::shared_ptr<InspectorController> makeInspectorController(ServiceLocator& services, std::string pageUid);

}  // namespace vellumo
