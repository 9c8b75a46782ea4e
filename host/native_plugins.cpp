#include "native_plugins.h"

namespace vellumo {

std::vector<NativePlugin> nativePlugins() {
  // On Linux each facility is a layer of app/platform that sets itself up on
  // first use, so registration only fixes the order in which they come up.
  return {
      {"DeepLinkPlugin", {}},          {"CryptographyPlugin", {}},
      {"FileDropPlugin", {}},          {"DeviceInfoPlugin", {}},
      {"FileSelectorPlugin", {}},      {"SecureStoragePlugin", {}},
      {"GoogleSignInPlugin", {}},      {"LocalAuthenticationPlugin", {}},
      {"PackageInfoPlugin", {}},       {"PasteboardPlugin", {}},
      {"CrashReportPlugin", {}},       {"PreferenceStorePlugin", {}},
      {"AppleSignInPlugin", {}},       {"UrlLauncherPlugin", {}},
  };
}

void PluginRegistry::registerAll(const std::vector<NativePlugin>& plugins) {
  for (const auto& plugin : plugins) {
    keys_.push_back(plugin.key);
    if (plugin.install) plugin.install();
  }
}

}  // namespace vellumo
