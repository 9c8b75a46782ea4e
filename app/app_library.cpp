// The shared library that bundles every subsystem of the application. The
// subsystems' code lives in their own static libraries; this file only gives
// the library an identity the host can check.
namespace vellumo {
extern "C" const char* vellumoAppVersion() { return "0.2.0"; }
}  // namespace vellumo
