/*
 * Feeds WindowAppearance a dark flag and an Apple-platform flag through follow, and reads from a
 * recording host handler what was sent.
 */
#include "shell/window_appearance.h"

#include <gtest/gtest.h>

#include "platform/method_channel.h"

namespace vellumo {
namespace {

TEST(WindowAppearance, TellsTheHostOncePerBrightnessChangeOnApplePlatformsOnly) {
  MethodChannel channel("vellumo/appearance");
  std::vector<std::string> sent;
  channel.setHostHandler([&sent](const std::string& method, const QVariant& argument) {
    sent.push_back(method + " " + argument.toString().toStdString());
    return ChannelReply::success();
  });
  WindowAppearance appearance(channel);
  // Nothing goes out here, yet the same dark value is sent at the next call, so a skipped call
  // does not count as told.
  appearance.follow(true, false);
  EXPECT_TRUE(sent.empty());
  appearance.follow(true, true);
  appearance.follow(true, true);
  appearance.follow(false, true);
  EXPECT_EQ(sent, (std::vector<std::string>{"set dark", "set light"}));

  channel.setHostHandler({});
  appearance.follow(true, true);  // a host without the channel is left alone
  // No expectation follows: an exception escaping follow would fail the test.
  channel.setHostHandler([](const std::string&, const QVariant&) { return ChannelReply::error("x", "failed"); });
  appearance.follow(false, true);
}

}  // namespace
}  // namespace vellumo
