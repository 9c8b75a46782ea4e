// The font steps of start-up: the licences it registers and the loading of
// the chosen family only, where a missing face ends start-up.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>

#include <cstdlib>
#include <stdexcept>

#include "kits/fenwyk/fw_fonts.h"
#include "kits/runtime/license_registry.h"
#include "startup/ui/startup_sequence.h"
#include "support/temp_folder.h"

namespace vellumo {
namespace {

using kits::FwFontFamily;
using kits::FwFonts;

TEST(StartupFontsTest, LicencesAreTheKitsThreeThenTheCodeFont) {
  kits::LicenseRegistry::reset();
  StartupSequence::registerFontLicenses();
  const auto entries = kits::LicenseRegistry::entries();
  ASSERT_EQ(entries.size(), 4u);
  const char* packages[] = {"Noto Sans", "IBM Plex Sans", "Manrope", "Noto Sans Mono"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(entries[i].packages, QStringList{packages[i]});
    EXPECT_TRUE(entries[i].text.contains("Open Font License")) << packages[i];
  }
  kits::LicenseRegistry::reset();
}

// What a fresh process knows of IBM Plex Sans before any preload, after
// the other two families' and after its own: one bit each, in order.
int plexKnownAlongThePreloads() {
  const auto known = [] { return QFontDatabase::families().contains("IBM Plex Sans") ? 1 : 0; };
  int seen = known() << 2;
  FwFonts::preload(FwFontFamily::notoSans);
  FwFonts::preload(FwFontFamily::manrope);
  seen |= known() << 1;
  FwFonts::preload(FwFontFamily::ibmPlexSans);
  return seen | known();
}

// IBM Plex Sans is the one family no system font package provides, so only
// our own registration can make it known. Registered fonts stay for the
// process, and other tests of this program load every family: the preloads
// run in a fresh process of this program (gtest starts it anew for the
// "threadsafe" style), which answers with its exit code.
TEST(StartupFontsTest, PreloadRegistersTheChosenFamilyOnly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(plexKnownAlongThePreloads()), ::testing::ExitedWithCode(0b001), "");
}

TEST(StartupFontsTest, AMissingFaceOfTheChosenFamilyFailsThePreload) {
  testing::TempFolder temp;
  const QString folder = QString::fromStdString(temp.path().string());
  for (const char* face : {"IBMPlexSans-Regular.woff", "IBMPlexSans-Medium.woff", "IBMPlexSans-Bold.woff"}) {
    ASSERT_TRUE(QFile::copy(QString(":/assets/fonts/") + face, QDir(folder).filePath(face))) << face;
  }
  QFile(QDir(folder).filePath("IBMPlexSans-SemiBold.woff")).open(QIODevice::WriteOnly);  // empty: unreadable
  try {
    FwFonts::preload(FwFontFamily::ibmPlexSans, folder);
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "font face missing: IBMPlexSans-SemiBold.woff");
  }
  QFile::remove(QDir(folder).filePath("IBMPlexSans-SemiBold.woff"));
  EXPECT_THROW(FwFonts::preload(FwFontFamily::ibmPlexSans, folder), std::runtime_error);
}

}  // namespace
}  // namespace vellumo
