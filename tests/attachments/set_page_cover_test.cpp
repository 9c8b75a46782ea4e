/*
 * Checks what setting a page's cover leaves in the database, reading the pages row and the
 * attachment rows back after the writes. A picture goes through setCover, which is built on the
 * repository and on coverWrite; a colour or a removal goes to coverWrite directly and involves no
 * attachment. Refused pictures are compared by failure code, together with the cover and row count
 * that must stay as they were.
 */
#include <gtest/gtest.h>

#include "attachments/set_page_cover.h"
#include "attachments_fixture.h"
#include "store/pages/page_cover_write.h"
#include "store/write/page_op_exception.h"

namespace vellumo::testing {
namespace {

namespace fs = std::filesystem;

class SetPageCoverTest : public AttachmentsTest {
 protected:
  void SetUp() override {
    AttachmentsTest::SetUp();
    coverWrite = std::make_unique<PageCoverWrite>(*pages, *context, *unitOfWork);
    setCover = std::make_unique<SetPageCover>(*repository, *coverWrite);
  }
  // The pages row's cover as stored, "(null)" for none.
  std::string storedCover(const std::string& uid) {
    return run([uid](SqlSession& s) {
      return s.select("SELECT cover FROM pages WHERE uid = ?", {uid}).at(0).optionalText("cover").value_or("(null)");
    });
  }
  // Gives the code of the AppFailure the call ends in, or "stored" when it succeeds, so an
  // unexpected success shows up as a mismatch. Other exceptions pass through and fail the test.
  std::string failureOf(std::string pageUid, const fs::path& image) {
    try {
      awaitTask(setCover->call(std::move(pageUid), image));
    } catch (const AppFailure& failure) {
      return failure.code();
    }
    return "stored";
  }

  // Declared before setCover, which is built from it, so it is destroyed after it.
  std::unique_ptr<PageCoverWrite> coverWrite;
  std::unique_ptr<SetPageCover> setCover;
};

TEST_F(SetPageCoverTest, TheFramedPictureBecomesABlocklessAttachmentNamedByThePagesCover) {
  const fs::path framed = picture("cover_1.png", 1600, 320);
  const Page saved = awaitTask(setCover->call(page, framed));
  // Asserted, since the lines below dereference the cover and cut off the four characters of
  // "att:" to get the uid.
  ASSERT_TRUE(saved.cover && saved.cover->starts_with("att:"));
  const std::string uid = saved.cover->substr(4);
  EXPECT_EQ(storedCover(page), "att:" + uid);
  const Attachment row = *run([&](SqlSession& s) { return AttachmentStore::byUid(s, uid); });
  EXPECT_EQ(row.pageUid, page);
  EXPECT_EQ(row.blockUid, std::nullopt);
  EXPECT_EQ(row.originalName, "cover.png");
  EXPECT_EQ(row.mime, "image/png");
  EXPECT_EQ(row.ext, "png");
  EXPECT_EQ(row.width, 1600);
  EXPECT_EQ(row.height, 320);
  // The stored file is named by its hash; sha256sum prints 64 hex digits before the path, so this
  // ties content, name and row together.
  EXPECT_EQ(shell("sha256sum " + quoted(attachmentsFolder() / (row.sha256 + ".png"))).substr(0, 64), row.sha256);

  // A second picture takes its place; the first row stays for the sweep.
  const Page replaced = awaitTask(setCover->call(page, picture("cover_2.png", 800, 160)));
  EXPECT_NE(replaced.cover, saved.cover);
  EXPECT_EQ(storedCover(page), *replaced.cover);
  EXPECT_EQ(rows(), 2);
}

TEST_F(SetPageCoverTest, AFailedStoreOrAGonePageWritesNothing) {
  const fs::path over = sources() / "over.png";
  // 100 * 1024 * 1024 + 1 bytes, one over the limit. The echo runs only if truncate succeeded, so
  // empty output means there is no file.
  ASSERT_FALSE(shell("truncate -s 104857601 " + quoted(over) + " && echo ok").empty());
  const struct {
    const char* what;
    std::string pageUid;
    fs::path image;
    const char* code;
  } cases[] = {
      {"larger than 100 MiB", page, over, AttachmentImportFailure::kTooLarge},
      {"no such file", page, sources() / "absent.png", AttachmentImportFailure::kCopy},
      {"page gone", "no-such-page", picture("cover.png", 400, 80), PageOpException::kMissing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(failureOf(c.pageUid, c.image), c.code);
    EXPECT_EQ(storedCover(page), "(null)");
    // For the missing page the picture itself is good, so zero rows here means its attachment row
    // did not stay either.
    EXPECT_EQ(rows(), 0);
  }
}

TEST_F(SetPageCoverTest, APictureThatDoesNotDecodeNeverReplacesTheCover) {
  const Page before = awaitTask(setCover->call(page, picture("kept.png", 800, 160)));
  for (const fs::path& broken : undecodablePictures()) {
    SCOPED_TRACE(broken.filename().string());
    EXPECT_EQ(failureOf(page, broken), AttachmentImportFailure::kUnreadable);
    EXPECT_EQ(storedCover(page), *before.cover);
    EXPECT_EQ(rows(), 1);
  }
}

TEST_F(SetPageCoverTest, ColourCoversAndRemovingGoThroughThePageAlone) {
  const struct {
    std::optional<std::string> value;
    const char* stored;
  } steps[] = {
      {"color:blue", "color:blue"},
      {"color:#1E88E5", "color:#1E88E5"},
      {std::nullopt, "(null)"},
  };
  // Removal comes last, so it has a colour to clear and leaves the page without a cover for the
  // repeated write below.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.stored);
    const Page saved = awaitTask(coverWrite->setValue(page, step.value));
    EXPECT_EQ(saved.cover, step.value);
    EXPECT_EQ(storedCover(page), step.stored);
  }
  // The same value again writes nothing.
  const std::string before = snapshot();
  awaitTask(coverWrite->setValue(page, std::nullopt));
  EXPECT_EQ(snapshot(), before);
  EXPECT_THROW(awaitTask(coverWrite->setValue("no-such-page", "color:gray")), PageOpException);
}

}  // namespace
}  // namespace vellumo::testing
