#include "shell/opened_files_channel.h"

#include "log/coded_error.h"
#include "platform/method_channel.h"

namespace vellumo {

OpenedFilesChannel::OpenedFilesChannel(MethodChannel& channel, QObject* parent)
    : QObject(parent), channel_(channel) {
  // Every call is answered with nothing, an unknown method too.
  channel_.setAppHandler([this](const std::string& method, const QVariant&) {
    if (method == "filesOpened") Q_EMIT filesOpened();
    return ChannelReply::success();
  });
}

OpenedFilesChannel::~OpenedFilesChannel() { channel_.setAppHandler({}); }

QStringList OpenedFilesChannel::takeOpenedFiles() {
  const ChannelReply reply = channel_.invokeOnHost("takeOpenedFiles");
  switch (reply.kind) {
    case ChannelReply::Kind::success:
      return reply.value.toStringList();
    case ChannelReply::Kind::notImplemented:
      return {};
    case ChannelReply::Kind::error:
      break;
  }
  throw PlatformError(reply.errorCode, reply.errorMessage);
}

void applyWindowAppearance(MethodChannel& channel, bool dark) {
  // Not implemented or failed: the host keeps its appearance, nothing to do.
  channel.invokeOnHost("set", QString::fromLatin1(dark ? "dark" : "light"));
}

}  // namespace vellumo
