// MethodChannel: a named, two-ended channel between the desktop host and the
// application library, each end answering the methods the other sends.
//
// The host program and the library run in one process here, so a channel is
// an in-process object: calls are synchronous and happen on the UI thread.
// A call to an end that has no handler, or whose handler does not know the
// method, is answered as not implemented, which callers treat as "the
// platform does not offer this".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QVariant>

namespace vellumo {

struct ChannelReply {
  enum class Kind { success, notImplemented, error };
  Kind kind = Kind::notImplemented;
  QVariant value;          // success: the answer, possibly empty
  std::string errorCode;   // error only
  std::string errorMessage;

  static ChannelReply success(QVariant value = {}) { return {Kind::success, std::move(value), {}, {}}; }
  static ChannelReply notImplemented() { return {}; }
  static ChannelReply error(std::string code, std::string message) {
    return {Kind::error, {}, std::move(code), std::move(message)};
  }
  bool isSuccess() const { return kind == Kind::success; }
};

class MethodChannel {
 public:
  using Handler = std::function<ChannelReply(const std::string& method, const QVariant& arguments)>;

  explicit MethodChannel(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  // The host's handler answers what the application sends, and the other way
  // round. Setting a handler replaces the previous one; an empty one removes it.
  void setHostHandler(Handler handler) { hostHandler_ = std::move(handler); }
  void setAppHandler(Handler handler) { appHandler_ = std::move(handler); }

  // The application calls the host.
  ChannelReply invokeOnHost(const std::string& method, const QVariant& arguments = {}) const {
    return call(hostHandler_, method, arguments);
  }
  // The host calls the application.
  ChannelReply invokeOnApp(const std::string& method, const QVariant& arguments = {}) const {
    return call(appHandler_, method, arguments);
  }

 private:
  static ChannelReply call(const Handler& handler, const std::string& method, const QVariant& arguments) {
    return handler ? handler(method, arguments) : ChannelReply::notImplemented();
  }

  std::string name_;
  Handler hostHandler_;
  Handler appHandler_;
};

// The process's channels by name, created on first use.
class ChannelMessenger {
 public:
  static ChannelMessenger& instance();
  MethodChannel& channel(const std::string& name);

 private:
  std::map<std::string, std::unique_ptr<MethodChannel>> channels_;
};

}  // namespace vellumo
