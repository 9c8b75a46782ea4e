// The platform plugins the application library calls, registered in a fixed
// order before any channel of the host is opened.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vellumo {

struct NativePlugin {
  std::string key;                 // the registration key
  std::function<void()> install;   // sets up the platform layer, may be empty
};

// The fourteen plugins in registration order.
std::vector<NativePlugin> nativePlugins();

// Records the keys it was given, in order, and installs each plugin.
class PluginRegistry {
 public:
  void registerAll(const std::vector<NativePlugin>& plugins);
  const std::vector<std::string>& registeredKeys() const { return keys_; }

 private:
  std::vector<std::string> keys_;
};

}  // namespace vellumo
