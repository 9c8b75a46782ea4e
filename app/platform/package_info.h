// PackageInfo: the program's version and build number, the one place they
// are written. Backups name them in their manifest, the device record and
// the window system read the version.
#pragma once

namespace vellumo {

struct PackageInfo {
  static constexpr const char* kVersion = "0.2.0";
  static constexpr const char* kBuild = "2";
  // The version and the build joined by "+", as a backup's manifest names them.
  static constexpr const char* kVersionAndBuild = "0.2.0+2";
};

}  // namespace vellumo
