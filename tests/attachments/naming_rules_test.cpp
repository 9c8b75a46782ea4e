/*
 * Checks the pure naming rules with tables of cases, without a database or files. An extension is
 * taken from a name, a media type is looked up from a path, and a stored name is built from hash
 * and extension, or refused with nullopt when either part is malformed.
 */
#include <gtest/gtest.h>

#include "attachments/attachment_names_rules.h"

namespace vellumo {
namespace {

// The second field is the expected result: an extension in the first test, a media type in the
// second.
struct ExtensionCase {
  const char* name;
  const char* ext;
};

TEST(AttachmentExtensionTest, KeepsShortLowerCaseAlphanumericExtensionsOfTheLastSegment) {
  // A dot counts only inside the last segment and not at its start. Ten characters are kept and
  // eleven are not.
  const ExtensionCase cases[] = {
      {"Report.PDF", "pdf"},          {"photo.JPEG", "jpeg"},       {"archive.tar.gz", "gz"},
      {"README", ""},                 {".profile", ""},             {"dir.d/.hidden", ""},
      {"dir.d/file", ""},             {"caf\xC3\xA9.\xC3\xA9t\xC3\xA9", ""}, {"x.abcdefghij", "abcdefghij"},
      {"x.abcdefghijk", ""},          {"x.", ""},                   {"x.tar-gz", ""},
      {"/tmp/a.b/c.Mp4", "mp4"},      {"a.1z", "1z"},
  };
  for (const auto& c : cases) EXPECT_EQ(AttachmentExtension::of(c.name), c.ext) << c.name;
}

TEST(MimeTypesTest, LooksUpThePathsExtensionAndFallsBackToOctetStream) {
  const ExtensionCase cases[] = {
      {"a.png", "image/png"},
      {"a.JPG", "image/jpeg"},
      {"a.svg", "image/svg+xml"},
      {"a.tiff", "image/tiff"},
      {"a.heic", "image/heic"},
      {"a.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"a.m4a", "audio/mp4"},
      {"a.mov", "video/quicktime"},
      {"a.dat", "application/octet-stream"},
      {"a.abcdefghijk", "application/octet-stream"},
      {"noextension", "application/octet-stream"},
      {".png", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(MimeTypes::lookup(c.name), c.ext) << c.name;
  EXPECT_TRUE(MimeTypes::isImage("image/svg+xml"));
  EXPECT_FALSE(MimeTypes::isImage("application/pdf"));
}

TEST(AttachmentNamingTest, BuildsNamesOnlyFromAValidHashAndExtension) {
  const std::string sha(64, 'a');
  EXPECT_EQ(AttachmentNaming::storedName(sha, "png"), sha + ".png");
  EXPECT_EQ(AttachmentNaming::storedName(sha, ""), sha);
  EXPECT_EQ(AttachmentNaming::thumbnailName(sha), sha + ".png");
  // Wrong input is refused, not repaired: "PNG" is not lowered here. The 62 letters plus "/." make
  // exactly 64 characters, so checking the length alone would let that one through.
  const std::pair<std::string, std::string> refused[] = {
      {"../../etc/passwd", ""},  {sha, "../x"},           {sha, "a/b"},          {sha, "PNG"},
      {std::string(64, 'A'), "png"}, {std::string(63, 'a'), "png"}, {sha + "a", "png"}, {sha, "abcdefghijk"},
      {"", ""},                  {std::string(62, 'a') + "/.", ""},
  };
  for (const auto& [hash, ext] : refused) {
    EXPECT_EQ(AttachmentNaming::storedName(hash, ext), std::nullopt) << hash << " " << ext;
  }
  EXPECT_EQ(AttachmentNaming::thumbnailName("../../etc/passwd"), std::nullopt);
}

}  // namespace
}  // namespace vellumo
