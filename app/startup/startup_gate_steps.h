// The start-up gate's steps over the services in the container: a new staged
// opener per run, a new database maintenance per run and the incoming-links
// service. Maintenance runs only while the container holds a StoreContext
// (that is, once a sync change sink is registered); without one the step does
// nothing. A step whose service is not in this build (the telemetry
// snapshot, the account and sync) is left empty, and the gate skips it.
#pragma once

#include "startup/startup_gate.h"

namespace vellumo {

class ServiceLocator;

// `services` must outlive the steps and hold the registration modules' entries.
StartupGate::Steps startupGateSteps(ServiceLocator& services);

}  // namespace vellumo
