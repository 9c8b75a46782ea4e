/*
 * Reads the computer name from a machine-info file and falls back to the host name when the file
 * is absent.
 */
#include "platform/device_info.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_folder.h"

namespace vellumo {
namespace {

TEST(SystemDeviceInfoTest, ThePrettyNameWinsOverTheHostName) {
  testing::TempFolder temp;
  const auto path = (temp / "machine-info").string();
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // read.
  std::ofstream(path) << "CHASSIS=laptop\nPRETTY_HOSTNAME=\"Ada's Laptop\"\n";
  SystemDeviceInfo info(path);
  EXPECT_EQ(info.computerName(), "Ada's Laptop");

  SystemDeviceInfo plain((temp / "absent").string());
  EXPECT_EQ(plain.computerName(), plain.hostName());
  EXPECT_FALSE(plain.hostName().empty());
}

}  // namespace
}  // namespace vellumo
