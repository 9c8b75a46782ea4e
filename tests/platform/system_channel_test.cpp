// The Linux host's answers on the system channel: identity files in the
// support folder, and the free bytes of its volume as the system tells them.
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <memory>

#include "log/app_folders.h"
#include "platform/system_channel.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

TEST(LinuxSystemChannel, AnswersTheSupportFolderAndItsVolumesFreeSpace) {
  testing::TempFolder root;
  auto folders = std::make_shared<AppFolders>(root.path());
  LinuxSystemChannel channel(folders);
  EXPECT_EQ(channel.deviceIdDirectory(), root.path().string());
  const auto free = channel.freeSpace();
  ASSERT_TRUE(free.has_value());
  struct statvfs volume {};
  ASSERT_EQ(statvfs(root.path().c_str(), &volume), 0);
  const double expected = static_cast<double>(volume.f_bavail) * static_cast<double>(volume.f_frsize);
  // Other programs write to the same disk meanwhile.
  EXPECT_NEAR(static_cast<double>(*free), expected, 512.0 * 1024 * 1024);
}

}  // namespace
}  // namespace vellumo
