/*
 * Checks how ClientIdentity finds a readable name for the device and reports it to the service.
 * The name comes from the computer, else from the host, else from the platform, and shortName
 * limits it to 80 UTF-16 units without splitting a character.
 */
#include <gtest/gtest.h>

#include <QtCore/QString>

#include "account/client_identity.h"
#include "platform/device_info.h"

namespace vellumo {
namespace {

class Names final : public DeviceInfo {
 public:
  Names(std::string computer, std::string host, bool readable = true)
      : computer_(std::move(computer)), host_(std::move(host)), readable_(readable) {}
  std::string computerName() override {
    // Imitates a system that cannot describe itself; ClientIdentity::current has to carry on with
    // the host name.
    if (!readable_) throw std::runtime_error("no description");
    return computer_;
  }
  std::string hostName() override { return host_; }

 private:
  std::string computer_;
  std::string host_;
  bool readable_;
};

// QString counts UTF-16 units, so an emoji that takes four bytes in the std::string counts as two
// here.
int units(const std::string& text) { return static_cast<int>(QString::fromStdString(text).size()); }

TEST(ClientIdentityTest, DeviceNameFallsBackFromComputerToHostToPlatform) {
  struct Case {
    std::string computer, host, expected;
  };
  // Host names lose their .local ending, and runs of separators become one space. For "
  // __--.local" nothing is left after that, so the platform name is used.
  const std::vector<Case> cases = {
      {"  Ada's   Laptop ", "ignored", "Ada's Laptop"},
      {"   ", "Studio-s_MacBook--Pro.local", "Studio s MacBook Pro"},
      {"", "HOST.LOCAL", "HOST"},
      {"", " __--.local", "Linux"},
      {"", "", "Linux"},
  };
  for (const auto& c : cases) EXPECT_EQ(ClientIdentity::deviceName(c.computer, c.host), c.expected) << c.host;
}

TEST(ClientIdentityTest, AnUnreadableComputerNameCountsAsEmpty) {
  Names device("", "workstation-7", false);
  const ClientIdentity identity = ClientIdentity::current(device);
  EXPECT_EQ(identity.name, "workstation 7");
  EXPECT_EQ(identity.platform, "linux");
}

TEST(ClientIdentityTest, LongNamesAreCutAtWholeCharacters) {
  const std::string letters79(79, 'a');
  const std::string emoji = "\xF0\x9F\x98\x80";  // one code point, two UTF-16 units
  // 79 letters and an emoji make 81 units. A cut at 80 would leave half of the emoji, so it is
  // dropped whole.
  EXPECT_EQ(ClientIdentity::shortName(letters79 + emoji), letters79);
  const std::string exactly80(80, 'b');
  EXPECT_EQ(ClientIdentity::shortName(exactly80), exactly80);
  const std::string spaced = std::string(78, 'c') + "   d";
  // The text has 82 units. The first 80 end in two spaces, which are trimmed, leaving the 78
  // letters.
  EXPECT_EQ(ClientIdentity::shortName(spaced), std::string(78, 'c'));
  const std::string manyEmoji = [&] {
    std::string s;
    for (int i = 0; i < 50; ++i) s += emoji;
    return s;
  }();
  // Fifty emoji are 100 units, and the 40 that remain fill the limit exactly.
  EXPECT_EQ(units(ClientIdentity::shortName(manyEmoji)), 80);
}

TEST(ClientIdentityTest, DeviceRecordCarriesTheIdentity) {
  const ClientIdentity identity{"vellumo", "linux", "Laptop", "0.2.0"};
  // Compared as text, so the order of the keys is fixed as well as their values.
  EXPECT_EQ(identity.deviceRecord("0123456789abcdef0123456789abcdef").dump(),
            R"({"id":"0123456789abcdef0123456789abcdef","app_id":"vellumo","platform":"linux",)"
            R"("name":"Laptop","app_version":"0.2.0"})");
}

}  // namespace
}  // namespace vellumo
