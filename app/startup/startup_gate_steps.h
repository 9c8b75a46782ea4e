// The start-up gate's steps over the services in the container: a new staged
// opener per run, a new database maintenance per run and the incoming-links
// service, and the sync engine's start. A step whose service is not in this
// build (the telemetry snapshot, the account) is left empty, and the gate
// skips it.
#pragma once

#include "startup/startup_gate.h"

namespace vellumo {

class ServiceLocator;

// `services` must outlive the steps and hold the registration modules' entries.
StartupGate::Steps startupGateSteps(ServiceLocator& services);

}  // namespace vellumo
