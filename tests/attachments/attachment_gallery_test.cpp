// A gallery of image and file blocks in the light and dark defaults: a page
// column with pictures, two file cards and both notices, and a grid of 20
// pictures of many shapes, written as PNGs (into $VELLUMO_GALLERY_DIR when
// set) for review.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "attachments/ui/attachment_block_view.h"
#include "attachments/ui/attachment_picture.h"
#include "attachments_fixture.h"
#include "kits/tessary/gallery_support.h"
#include "l10n/locale.h"

namespace vellumo::testing {
namespace {

namespace fs = std::filesystem;
using namespace vellumo::kits;
using namespace vellumo::kits::gallery;

// Adds three helpers to the attachments fixture: one draws source pictures, one puts a block into
// a parent widget, and one runs the event loop until the blocks are ready to be grabbed. Grabbing
// earlier could catch skeletons or pictures still being decoded.
class AttachmentGalleryTest : public AttachmentsTest {
 protected:
  // A picture with a gradient, a frame and a mark, so scaling shows.
  fs::path drawn(int i, int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    // Each index turns the hue by 37 degrees, so neighbours in the grid differ clearly: picture 0
    // starts at 0, picture 1 at 37 and picture 10 at 370 - 360 = 10.
    gradient.setColorAt(0, QColor::fromHsv((i * 37) % 360, 150, 230));
    gradient.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 200, 120));
    painter.fillRect(image.rect(), gradient);
    // The lower limits keep small pictures readable: at 64 pixels wide, 64 / 100 is 0 in whole
    // numbers, so the pen becomes 2. At 4000 wide it is 40.
    painter.setPen(QPen(Qt::white, std::max(2, width / 100)));
    painter.drawRect(image.rect().adjusted(width / 20, height / 20, -width / 20, -height / 20));
    painter.setFont(QFont("Noto Sans", std::max(8, height / 6)));
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(i + 1));
    // Painting has to be finished before the image is saved.
    painter.end();
    // The index keeps names apart when formats repeat, and the extension is the format in lower
    // case, such as "picture0.jpeg".
    const fs::path path = sources() / ("picture" + std::to_string(i) + "." + QByteArray(format).toLower().toStdString());
    image.save(QString::fromStdString(path.string()), format);
    return path;
  }
  AttachmentBlockView* block(const AttachmentBlockServices& services, const std::string& type,
                             const std::string& uid, QWidget* parent) {
    // The parent widget owns the block, so callers hold a plain pointer that is valid as long as
    // the parent lives.
    return new AttachmentBlockView(services, {"b", type, uid, std::nullopt, {}, {}}, parent);
  }
  // Every block loaded, then every picture painted once (which starts its
  // decode) and decoded.
  void waitForPictures(const QList<AttachmentBlockView*>& views) {
    // Loading comes first because a block has no picture widget to repaint until its file view is
    // in.
    waitUntil([&] {
      return std::all_of(views.begin(), views.end(), [](auto* v) { return v->isLoaded(); });
    });
    settle();
    for (auto* v : views) {
      if (v->picture()) v->picture()->repaint();
    }
    // Decoding twenty pictures may take a while on a busy machine.
    QElapsedTimer timer;
    // A deadline of its own, 60 seconds, while each turn of the loop handles events for up to 50
    // milliseconds.
    timer.start();
    const auto decoded = [&] {
      return std::all_of(views.begin(), views.end(), [](auto* v) {
        // Cards and notices have no picture and count as done. A failed decode ends the wait as
        // well, so it is reported by the checks on what is shown and not by running out of time.
        return !v->picture() || v->picture()->isDecoded() || v->picture()->decodeFailed();
      });
    };
    while (!decoded() && timer.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(decoded());
    settle();
  }
};

TEST_F(AttachmentGalleryTest, APageOfPicturesFileCardsAndNoticesInBothThemes) {
  // Twenty entries, one for each index of the loops below, which rely on that count. They run from
  // 64x64 to 4000x3000 and include very wide and very tall shapes.
  const std::pair<QSize, const char*> shapes[] = {
      {{1600, 900}, "JPEG"}, {{900, 1600}, "PNG"}, {{400, 400}, "PNG"},  {{2400, 800}, "JPEG"}, {{64, 64}, "PNG"},
      {{1200, 1200}, "WEBP"}, {{800, 600}, "BMP"}, {{3000, 2000}, "JPEG"}, {{600, 900}, "PNG"},  {{1080, 1081}, "PNG"},
      {{2000, 1000}, "PNG"}, {{320, 240}, "TIFF"}, {{1920, 1080}, "JPEG"}, {{150, 600}, "PNG"}, {{1000, 700}, "WEBP"},
      {{4000, 3000}, "JPEG"}, {{700, 300}, "PNG"}, {{500, 500}, "JPEG"},  {{1440, 960}, "JPEG"}, {{256, 128}, "BMP"}};
  std::vector<std::string> pictures;
  for (int i = 0; i < 20; ++i) pictures.push_back(import(drawn(i, shapes[i].first.width(), shapes[i].first.height(),
                                                               shapes[i].second)).attachment.uid);
  // A very long name with a size in megabytes; the zip below it has a short name and 734 bytes, so
  // the two cards cover both extremes of the text they must fit.
  const std::string pdf =
      import(source("Quarterly report for the board of directors and the supervisory committee, final version with all appendices and the auditors letter.pdf",
                    std::string(2'400'000, 'p')))
          .attachment.uid;
  const std::string zip = import(source("photos.zip", std::string(734, 'z'))).attachment.uid;
  const std::string late = newId();
  // A row without a stored file, which the download step chosen below reports as not arrived.
  sql("INSERT INTO attachments (uid, page_uid, sha256, ext, original_name, mime, size, created_at, hlc) "
      "VALUES (?, ?, ?, 'png', 'late.png', 'image/png', 10, 1, 'h')",
      {late, page, std::string(64, 'a')});

  useDownloads(nothingUploadedYet);
  AttachmentArrivals arrivals;
  // Made after useDownloads so that it takes the current download object, and shared by the blocks
  // of both themes.
  const AttachmentBlockServices services{*download, arrivals, VellumoCoreLocalizations::load(Locale::parse("en")), "en"};
  for (const Themed& th : bothThemes()) {
    // Lives for one round of the loop and takes its blocks with it, before the services they use
    // go out of scope.
    QWidget page760;
    prepareWindow(page760, th, {760, 2200});
    auto* column = new QVBoxLayout(&page760);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    QList<AttachmentBlockView*> views;
    // The order matters to the checks below: index 1 is a file card, 3 is the row without a file,
    // and 4 is a uid that has no row.
    for (const auto& [type, uid] : std::vector<std::pair<std::string, std::string>>{
             {"image", pictures[0]}, {"file", pdf}, {"file", zip}, {"image", late}, {"image", std::string(32, '0')},
             {"image", pictures[1]}}) {
      views << block(services, type, uid, &page760);
      column->addWidget(views.back());
    }
    // Takes up the height left over in the 2200 pixel window, so the blocks are not stretched to
    // fill it.
    column->addStretch();
    page760.show();
    waitForPictures(views);
    EXPECT_EQ(views[1]->shown(), AttachmentBlockView::Shown::fileCard);
    EXPECT_EQ(views[3]->shown(), AttachmentBlockView::Shown::notArrived);
    EXPECT_EQ(views[4]->shown(), AttachmentBlockView::Shown::notFound);
    // The theme's name is part of the file name, so the second round does not overwrite the first.
    EXPECT_TRUE(page760.grab().save(outDir() + QStringLiteral("/attachments_page_%1.png").arg(th.name)));

    QWidget grid;
    prepareWindow(grid, th, {1240, 1000});
    auto* cells = new QGridLayout(&grid);
    cells->setContentsMargins(16, 16, 16, 16);
    cells->setSpacing(12);
    QList<AttachmentBlockView*> tiles;
    for (int i = 0; i < 20; ++i) {
      tiles << block(services, "image", pictures[std::size_t(i)], &grid);
      // Five to a row: tile 7 goes to row 1, column 2. Top alignment keeps a flat picture from
      // being centred beside a tall one.
      cells->addWidget(tiles.back(), i / 5, i % 5, Qt::AlignTop);
    }
    grid.show();
    waitForPictures(tiles);
    // A picture that failed to decode would have left this state, so the check also covers
    // failures that the wait let pass.
    for (auto* tile : tiles) EXPECT_EQ(tile->shown(), AttachmentBlockView::Shown::picture);
    EXPECT_TRUE(grid.grab().save(outDir() + QStringLiteral("/attachments_grid_%1.png").arg(th.name)));
  }
}

}  // namespace
}  // namespace vellumo::testing
