/*
 * Creates each channel on first use and hands out references that stay valid as the map grows.
 */
#include "platform/method_channel.h"

namespace vellumo {

ChannelMessenger& ChannelMessenger::instance() {
  static ChannelMessenger messenger;
  return messenger;
}

MethodChannel& ChannelMessenger::channel(const std::string& name) {
  auto& slot = channels_[name];
  if (!slot) slot = std::make_unique<MethodChannel>(name);
  return *slot;
}

}  // namespace vellumo
