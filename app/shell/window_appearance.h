// WindowAppearance: keeps the host's window appearance (dark or light) in
// step with the theme in effect, on the platforms whose windows draw it.
#pragma once

#include <optional>

namespace vellumo {

class MethodChannel;

class WindowAppearance {
 public:
  // `channel` ("vellumo/appearance") must outlive this.
  explicit WindowAppearance(MethodChannel& channel) : channel_(channel) {}
  WindowAppearance(const WindowAppearance&) = delete;
  WindowAppearance& operator=(const WindowAppearance&) = delete;

  // Tells the host once per change of brightness, only where the theme's
  // platform is Apple's; a host that cannot is left as it is.
  void follow(bool dark, bool applePlatform);

 private:
  MethodChannel& channel_;
  std::optional<bool> lastSent_;
};

}  // namespace vellumo
