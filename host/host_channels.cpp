/*
 * Answers channel calls by passing them on to the delegate or the callback.
 */
#include "host_channels.h"

#include "app_delegate.h"
#include "platform/method_channel.h"

namespace vellumo {

void installFilesChannel(MethodChannel& channel, AppDelegate* delegate) {
  // The handler keeps a bare pointer, so the delegate must outlive it.
  channel.setHostHandler([delegate](const std::string& method, const QVariant&) {
    // Taking empties the queue, so a repeated call returns an empty list.
    if (method == "takeOpenedFiles" && delegate) return ChannelReply::success(delegate->takeOpenedFiles());
    return ChannelReply::notImplemented();
  });
}

void installAppearanceChannel(MethodChannel& channel, std::function<void(bool dark)> apply) {
  channel.setHostHandler([apply = std::move(apply)](const std::string& method, const QVariant& arguments) {
    if (method != "set" || arguments.typeId() != QMetaType::QString) return ChannelReply::notImplemented();
    // Any string other than "dark", even an empty one, selects light.
    apply(arguments.toString() == QStringLiteral("dark"));
    return ChannelReply::success();
  });
}

}  // namespace vellumo
