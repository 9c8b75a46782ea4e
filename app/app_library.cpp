// The shared library that bundles every subsystem of the application. The
// subsystems' code lives in their own static libraries; this file only gives
// the library an identity the host can check.
#include "platform/package_info.h"

namespace vellumo {
extern "C" const char* vellumoAppVersion() { return PackageInfo::kVersion; }
}  // namespace vellumo
