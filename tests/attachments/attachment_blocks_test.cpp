/*
 * Drives attachment blocks as widgets, from the skeleton through loading to the picture, card,
 * placeholder or notice they settle on. Each test imports a file or writes a row, puts one block
 * in a window and runs the event loop until the block reports what it shows. Pictures need a
 * further step: loading creates the picture widget, and its first paint starts the decode, whose
 * failure can still turn the block into a notice. Arrivals are raised by hand to make a waiting
 * block look again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QUrl>

#include "attachments/ui/attachment_block_view.h"
#include "attachments/ui/attachment_picture.h"
#include "attachments/ui/file_size_text.h"
#include "attachments_fixture.h"
#include "l10n/locale.h"

namespace vellumo::testing {
namespace {

namespace fs = std::filesystem;

VellumoCoreLocalizations texts(const char* locale) { return VellumoCoreLocalizations::load(Locale::parse(locale)); }

TEST(FileSizeTextTest, UsesPowersOf1024WithOneDecimalInTheLocalesFormat) {
  struct Case {
    const char* locale;
    std::int64_t bytes;
    const char* text;
  };
  // The unit is chosen before rounding: 1048575 bytes is one short of a megabyte, so it stays in
  // KB, and 1023.999 rounds up to "1,024.0". Bytes below 1024 are written whole, and German uses a
  // decimal comma.
  const Case cases[] = {{"en", 0, "0 B"},           {"en", 1023, "1023 B"},         {"en", 1024, "1.0 KB"},
                        {"en", 1536, "1.5 KB"},     {"en", 1048575, "1,024.0 KB"},   {"en", 1048576, "1.0 MB"},
                        {"en", 1073741824, "1.0 GB"}, {"en", 5368709120, "5.0 GB"}, {"de", 1536, "1,5 KB"}};
  for (const Case& c : cases) {
    EXPECT_EQ(fileSizeText(texts(c.locale), c.locale, c.bytes).toStdString(), c.text) << c.bytes;
  }
}

class AttachmentBlocksTest : public AttachmentsTest {
 protected:
  void SetUp() override {
    AttachmentsTest::SetUp();
    // Built after the base set-up because it takes the download object made there.
    services.emplace(AttachmentBlockServices{*download, arrivals, texts("en"), "en"});
  }
  void TearDown() override {
    // The block in the window uses the services and the download object behind them, so it has to
    // go before the base class tears its part down.
    window.reset();
    AttachmentsTest::TearDown();
  }
  AttachmentBlockView* view(const std::string& type, std::optional<std::string> att,
                            std::optional<std::string> alt = std::nullopt) {
    // Replacing the window destroys the previous block with it, so a pointer from an earlier call
    // is dead after this line and one block is alive at a time.
    window = std::make_unique<QWidget>();
    window->resize(900, 700);
    AttachmentBlockInput input{"b", type, std::move(att), std::move(alt),
                               [this](const fs::path& path, const std::string& mime, const std::string& name) {
                                 // Records the request as "path|mime|name" in place of opening
                                 // anything, so a test can compare all three in one string.
                                 opened.push_back(path.string() + "|" + mime + "|" + name);
                               },
                               {}};
    auto* shown = new AttachmentBlockView(*services, std::move(input), window.get());
    shown->resize(700, 400);
    window->show();
    return shown;
  }
  void waitLoaded(AttachmentBlockView* shown) { waitUntil([&] { return shown->isLoaded(); }); }

  AttachmentArrivals arrivals;
  std::optional<AttachmentBlockServices> services;
  std::unique_ptr<QWidget> window;
  std::vector<std::string> opened;
};

TEST_F(AttachmentBlocksTest, ShowsASkeletonThenWhatTheFileViewAllows) {
  const ImportedAttachment png = import(picture("p.png", 1600, 900));
  const ImportedAttachment pdf = import(source("Manual.pdf", "%PDF"));
  struct Case {
    const char* type;
    std::optional<std::string> att;
    AttachmentBlockView::Shown shown;
  };
  // The block type and the file both count: a PNG in a "file" block is a card, and a PDF in an
  // "image" block falls back to a card. An unknown uid and an absent one both end as not found.
  const Case cases[] = {{"image", png.attachment.uid, AttachmentBlockView::Shown::picture},
                        {"file", png.attachment.uid, AttachmentBlockView::Shown::fileCard},
                        {"image", pdf.attachment.uid, AttachmentBlockView::Shown::fileCard},
                        {"image", std::string(32, '0'), AttachmentBlockView::Shown::notFound},
                        {"image", std::nullopt, AttachmentBlockView::Shown::notFound}};
  for (const Case& c : cases) {
    AttachmentBlockView* shown = view(c.type, c.att);
    // A block without a file reference has nothing to wait for.
    if (c.att) {
      // Read before the event loop runs again, while the file view is still being looked up.
      EXPECT_EQ(shown->shown(), AttachmentBlockView::Shown::skeleton);
    }
    waitLoaded(shown);
    EXPECT_EQ(shown->shown(), c.shown) << c.type;
  }
}

TEST_F(AttachmentBlocksTest, AFileThatArrivesLaterReplacesTheNoticeWithoutReopening) {
  const fs::path png = picture("late.png", 400, 300);
  // The row needs the hash before the file is in the store, so it is computed outside the import.
  // sha256sum prints the 64 hex digits first and the file name after them, which substr cuts off.
  const std::string sha = shell("sha256sum " + quoted(png)).substr(0, 64);
  const std::string uid = newId();
  sql("INSERT INTO attachments (uid, page_uid, sha256, ext, original_name, mime, size, width, height, created_at, hlc) "
      "VALUES (?, ?, ?, 'png', 'late.png', 'image/png', 10, 400, 300, 1, 'h')",
      {uid, page, sha});
  useDownloads(nothingUploadedYet);
  // The services made in SetUp took the earlier download object, so they are made again after the
  // download step has changed and before the block is created.
  services.emplace(AttachmentBlockServices{*download, arrivals, texts("en"), "en"});
  AttachmentBlockView* shown = view("image", uid);
  waitLoaded(shown);
  EXPECT_EQ(shown->shown(), AttachmentBlockView::Shown::notArrived);
  EXPECT_EQ(shown->content()->accessibleName().toStdString(),
            "This file hasn't reached this computer yet.");
  arrivals.raise();  // nothing came yet
  waitUntil([&] { return availability->checksInFlight() == 0; });
  EXPECT_EQ(shown->shown(), AttachmentBlockView::Shown::notArrived);
  // Placed under the exact name the row calls for, hash plus extension, as a finished fetch would
  // leave it. The block learns of it through the next raise.
  fs::copy_file(png, attachmentsFolder() / (sha + ".png"));
  arrivals.raise();
  waitUntil([&] { return shown->shown() == AttachmentBlockView::Shown::picture; });
  ASSERT_NE(shown->picture(), nullptr);
  // With no alt text the picture is announced by its original file name; the next test gives an
  // alt text, which takes its place.
  EXPECT_EQ(shown->picture()->accessibleName(), "late.png");
}

TEST_F(AttachmentBlocksTest, PicturesDecodeAtWindowWidthAndAnUndecodableOneSaysNotFound) {
  const ImportedAttachment big = import(picture("big.jpg", 3000, 1500, "JPEG"));
  AttachmentBlockView* shown = view("image", big.attachment.uid, "A wide photo");
  waitLoaded(shown);
  ASSERT_NE(shown->picture(), nullptr);
  EXPECT_EQ(shown->picture()->accessibleName(), "A wide photo");
  shown->picture()->repaint();
  waitUntil([&] { return shown->picture()->isDecoded(); });
  // The bound is 900 x 450 x 4 x 2 = 3,240,000 bytes. The full 3000x1500 picture at four bytes a
  // pixel would take 18,000,000, so a decode at full size fails here.
  EXPECT_LE(AttachmentPicture::cachedBytes(), qint64(900 * 450 * 4 * 2));

  const ImportedAttachment broken = import(source("broken.gif", "GIF89a broken"));
  AttachmentBlockView* failed = view("image", broken.attachment.uid);
  waitLoaded(failed);
  // The file view cannot tell that the data is broken, so the block starts out with a picture. The
  // failed decode, started by the repaint, is what brings the notice.
  ASSERT_NE(failed->picture(), nullptr);
  failed->picture()->repaint();
  waitUntil([&] { return failed->shown() == AttachmentBlockView::Shown::notFound; });
}

TEST_F(AttachmentBlocksTest, APictureClaimingTooManyPixelsIsAPlaceholderAtEveryWidth) {
  const ImportedAttachment imported = import(claimingPng("huge.png", 100000, 100000));
  // The import believes the size in the file's header: 100000 x 100000 is ten billion pixels,
  // about 40 GB at four bytes each, so it must not be decoded.
  ASSERT_EQ(imported.attachment.width, 100000);
  // The same file under a row that does not know its size, as an older
  // import or another device could have written it.
  const std::string sizeless = newId();
  sql("INSERT INTO attachments (uid, page_uid, sha256, ext, original_name, mime, size, created_at, hlc) "
      "VALUES (?, ?, ?, 'png', 'huge.png', 'image/png', 10, 1, 'h')",
      {sizeless, page, imported.attachment.sha256});
  for (const std::string& uid : {imported.attachment.uid, sizeless}) {
    AttachmentBlockView* shown = view("image", uid);
    waitLoaded(shown);
    // The picture may already be gone when the row states its size. Without a size the claim may
    // surface as late as the first paint, so that paint is forced here.
    if (shown->picture() != nullptr) shown->picture()->repaint();
    waitUntil([&] { return shown->shown() == AttachmentBlockView::Shown::placeholder; });
    EXPECT_EQ(shown->content()->accessibleName(), "huge.png");
    EXPECT_EQ(shown->fileView()->thumbnailPath, std::nullopt);
    // A new width could call for a fresh decode, so the block is laid out at 540, 1100 and 1700
    // and must remain a placeholder at each.
    for (const int width : {640, 1200, 1800}) {
      window->resize(width, 700);
      shown->resize(width - 100, 400);
      shown->repaint();
      QCoreApplication::processEvents();
      EXPECT_EQ(shown->shown(), AttachmentBlockView::Shown::placeholder) << width;
      EXPECT_EQ(shown->picture(), nullptr) << width;  // nothing left that decodes
    }
  }
}

TEST_F(AttachmentBlocksTest, TheFileCardOpensTheStoredFileWithItsTypeAndName) {
  const ImportedAttachment pdf = import(source("Quarterly report.pdf", std::string(1536, 'r')));
  AttachmentBlockView* shown = view("file", pdf.attachment.uid);
  waitLoaded(shown);
  // 1536 bytes is 1.5 x 1024, hence "1.5 KB" after the original name.
  EXPECT_EQ(shown->content()->accessibleName().toStdString(), "Quarterly report.pdf, 1.5 KB");
  shown->activate();
  // The path uses the hash name from the store, while the name passed along is the one the user's
  // file had.
  EXPECT_EQ(opened, (std::vector<std::string>{(attachmentsFolder() / (pdf.attachment.sha256 + ".pdf")).string() +
                                              "|application/pdf|Quarterly report.pdf"}));
}

}  // namespace
}  // namespace vellumo::testing
