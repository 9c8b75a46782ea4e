// The page header's cover writes on a real database: the cover image dialog
// from the file panel to the stored attachment, the colour dialog with the
// recent colours, removing the cover and loading the picture back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "attachments/set_page_cover.h"
#include "attachments/sources/import_sources.h"
#include "attachments_fixture.h"
#include "kits/fenwyk/ui/fw_color_picker.h"
#include "kits/tessary/ui/ty_button.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "pages/ui/cover_image_picker.h"
#include "pages/ui/page_cover.h"
#include "pages/ui/page_header_actions.h"
#include "pages/ui/page_screen.h"
#include "store/pages/page_cover_write.h"
#include "store/write/app_failure.h"
#include "support/color_settings_world.h"

namespace vellumo::testing {
namespace {

namespace fs = std::filesystem;

// The open-file panel, answering with the files it was given.
class ChosenFiles final : public FilePanels {
 public:
  QCoro::Task<std::vector<fs::path>> openFile(std::vector<FileTypeGroup>) override {
    ++opened;
    co_return answer;
  }
  std::vector<fs::path> answer;
  int opened = 0;
};

class PageHeaderActionsTest : public AttachmentsTest {
 protected:
  // Presses the colour dialog's confirming button (Enter may be taken by
  // the picker's code field, whichever control has the focus).
  void confirmColor() {
    auto* dialog = shown<kits::TyDialog>("color-dialog");
    for (kits::TyButton* button : dialog->actionButtons()) {
      if (button->label() == QStringLiteral("Use this color")) {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
      }
    }
    ADD_FAILURE() << "the colour dialog has no confirming button";
  }
  void SetUp() override {
    AttachmentsTest::SetUp();
    // Signed in: a cover whose file is absent may still arrive.
    useDownloads(nothingUploadedYet);
    coverWrite = std::make_unique<PageCoverWrite>(*pages, *context, *unitOfWork);
    setCover = std::make_unique<SetPageCover>(*repository, *coverWrite);
    fs::create_directories(temp / "tmp");
    window.resize(1000, 760);
    window.show();
    PageHeaderServices services{
        .setCover = setCover.get(),
        .coverWrite = coverWrite.get(),
        .download = download.get(),
        .arrivals = &arrivals,
        .filePanels = &panel,
        .clock = &clock,
        .tempFolder = temp / "tmp",
        .coverValue = [this] { return cover; },
        .dark = [] { return false; },
        .colors = colorWorld.colors,
        .saved = [this](const Page& saved) {
          cover = saved.cover;
          ++saves;
        },
        .failed = [this](const AppFailure& failure) { failures.push_back(failure.code()); }};
    actions = new PageHeaderActions(page, std::move(services));
    actions->setAnchor(&window);
  }
  void TearDown() override {
    delete actions;
    AttachmentsTest::TearDown();
  }
  std::string storedCover() {
    return run([uid = page](SqlSession& s) {
      return s.select("SELECT cover FROM pages WHERE uid = ?", {uid}).at(0).optionalText("cover").value_or("(null)");
    });
  }
  template <typename W>
  W* shown(const char* key) {
    W* found = nullptr;
    waitUntil([&] {
      found = window.findChild<W*>(QString::fromLatin1(key));
      return found != nullptr && found->isVisible();
    });
    return found;
  }
  void press(const char* key) {
    auto* button = shown<kits::TyButton>(key);
    ASSERT_TRUE(button);
    waitUntil([&] { return button->isEnabled(); });
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void waitForSaves(int n) { waitUntil([&] { return saves >= n; }); }

  ChosenFiles panel;
  AttachmentArrivals arrivals;
  std::unique_ptr<PageCoverWrite> coverWrite;
  std::unique_ptr<SetPageCover> setCover;
  QWidget window;
  PageHeaderActions* actions = nullptr;
  std::optional<std::string> cover;
  ColorSettingsWorld colorWorld{{"#111111", "#222222", "#333333", "#444444", "#555555", "#666666", "#777777", "#888888"},
                                {}};
  int saves = 0;
  std::vector<std::string> failures;
};

TEST_F(PageHeaderActionsTest, AChosenPictureIsFramedStoredAsTheCoverAndItsTemporaryFileDeleted) {
  panel.answer = {picture("wide.jpg", 4000, 1000, "JPG")};
  actions->pickCoverImage(false);
  press("cover-image-pick");
  auto* picker = shown<CoverImagePicker>("cover-image-picker");
  waitUntil([&] { return !picker->area()->image().isNull(); });
  const double frameWidth = picker->area()->width();
  press("cover-image-use");
  waitForSaves(1);

  EXPECT_EQ(panel.opened, 1);
  ASSERT_TRUE(cover && cover->starts_with("att:"));
  EXPECT_EQ(storedCover(), *cover);
  const Attachment row = *run([uid = cover->substr(4)](SqlSession& s) { return AttachmentStore::byUid(s, uid); });
  EXPECT_EQ(row.blockUid, std::nullopt);
  EXPECT_EQ(row.originalName, "cover.png");
  EXPECT_EQ(row.mime, "image/png");
  // A 4:1 picture at its cover size fills a frame of any width, so the
  // whole width of the picture is framed and held to 1600 pixels.
  EXPECT_EQ(row.width, 1600);
  EXPECT_EQ(row.height, std::lround(CoverFraming::kFrameHeight * 1600 / frameWidth));
  const fs::path stored = attachmentsFolder() / (row.sha256 + ".png");
  EXPECT_NE(shell("pngcheck -q " + quoted(stored) + " && echo valid"), "");
  EXPECT_EQ(filesIn(temp / "tmp"), 0u);

  // Loading the cover back gives the picture, no wider than the window.
  QImage loaded;
  actions->loadCover(row.uid, [&](QImage image) { loaded = std::move(image); });
  waitUntil([&] { return !loaded.isNull(); });
  EXPECT_LE(loaded.width(), window.width());
  EXPECT_NEAR(loaded.height(), double(loaded.width()) * double(*row.height) / double(*row.width), 1);
}

TEST_F(PageHeaderActionsTest, AnImageCoverWhoseFileArrivesLaterShowsWithoutReopening) {
  // The cover's row came with sync; its file has not.
  const fs::path png = picture("late-cover.png", 600, 240);
  const std::string sha = shell("sha256sum " + quoted(png)).substr(0, 64);
  const std::string uid = newId();
  sql("INSERT INTO attachments (uid, page_uid, sha256, ext, original_name, mime, size, width, height, created_at, hlc) "
      "VALUES (?, ?, ?, 'png', 'cover.png', 'image/png', 10, 600, 240, 1, 'h')",
      {uid, page, sha});
  PageCover view({}, {}, &window);
  view.setTheme(false, QColor(0xE6, 0xE6, 0xE6));
  view.setValue("att:" + uid);
  view.setGeometry(0, 0, 600, PageCover::kHeight);
  view.show();
  int loads = 0;
  actions->loadCover(uid, [&](QImage image) {
    ++loads;
    view.setImage(std::move(image));
  });
  const auto centre = [&] { return view.grab().toImage().pixelColor(300, 100); };
  waitUntil([&] { return availability->checksInFlight() == 0; });
  QTest::qWait(50);
  EXPECT_EQ(centre(), QColor(0xE6, 0xE6, 0xE6));  // the placeholder
  arrivals.raise();  // nothing came yet
  QTest::qWait(50);
  waitUntil([&] { return availability->checksInFlight() == 0; });
  EXPECT_EQ(loads, 0);
  fs::copy_file(png, attachmentsFolder() / (sha + ".png"));
  arrivals.raise();
  waitUntil([&] { return loads == 1; });
  EXPECT_EQ(centre(), QColor(40, 120, 200));
  // Shown once: later arrivals leave it alone.
  arrivals.raise();
  QTest::qWait(100);
  EXPECT_EQ(loads, 1);
}

TEST_F(PageHeaderActionsTest, RepositioningStartsFromTheCurrentPictureAndAnUnreadableFileIsSaidSo) {
  const Page first = awaitTask(setCover->call(page, picture("first.png", 1200, 600)));
  cover = first.cover;
  actions->pickCoverImage(true);
  auto* picker = shown<CoverImagePicker>("cover-image-picker");
  waitUntil([&] { return !picker->area()->image().isNull(); });
  EXPECT_EQ(picker->area()->image().size(), QSize(1200, 600));
  EXPECT_EQ(picker->area()->pan().dx, CoverFraming::fit(QSizeF(1200, 600), picker->area()->width()).dx);

  panel.answer = {source("broken.png", "not a picture")};
  press("cover-image-pick");
  waitUntil([&] { return picker->unreadable(); });
  auto* status = shown<QLabel>("cover-image-status");
  EXPECT_EQ(status->text(), CoverPickerTexts{}.unreadable);
  // The picture shown stays, and can still be used.
  EXPECT_EQ(picker->area()->image().size(), QSize(1200, 600));
  EXPECT_EQ(panel.opened, 1);
}

TEST_F(PageHeaderActionsTest, TheColourDialogKeepsANamedColourNamedAndPutsACustomOneFirstInTheRecentColours) {
  awaitTask(coverWrite->setValue(page, "color:blue"));
  cover = "color:blue";
  const std::vector<std::string> before = colorWorld.recent();

  // Confirmed unchanged: the named colour stays, the recent colours too.
  actions->chooseCoverColor();
  auto* picker = shown<kits::FwColorPicker>("color-dialog-picker");
  EXPECT_EQ(picker->model().current().toHex(), "#CDE3FF");
  confirmColor();
  waitForSaves(1);
  EXPECT_EQ(storedCover(), "color:blue");
  EXPECT_EQ(colorWorld.recent(), before);

  // A colour of one's own: stored upper case, first among the recent
  // colours, the oldest dropped.
  actions->chooseCoverColor();
  picker = shown<kits::FwColorPicker>("color-dialog-picker");
  picker->model().setColor(kits::FwColor::rgb(0x1e88e5));
  confirmColor();
  waitForSaves(2);
  EXPECT_EQ(storedCover(), "color:#1E88E5");
  const std::vector<std::string> expected = {"#1E88E5", "#111111", "#222222", "#333333",
                                             "#444444", "#555555", "#666666", "#777777"};
  EXPECT_EQ(colorWorld.recent(), expected);

  // Cancelled: nothing changes.
  actions->chooseCoverColor();
  shown<kits::TyDialog>("color-dialog")->closeWithoutResult();
  QCoreApplication::processEvents();
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(storedCover(), "color:#1E88E5");
}

TEST_F(PageHeaderActionsTest, RemovingTheCoverAndWritesToAGonePageEndAsTheyShould) {
  actions->setCoverValue("color:gray");
  waitForSaves(1);
  actions->setCoverValue(std::nullopt);
  waitForSaves(2);
  EXPECT_EQ(storedCover(), "(null)");
  EXPECT_EQ(cover, std::nullopt);

  // A page deleted meanwhile: the failure reaches the screen, nothing is
  // stored, and the framed file still goes.
  auto* gone = new PageHeaderActions("no-such-page",
                                     {.setCover = setCover.get(),
                                      .coverWrite = coverWrite.get(),
                                      .failed = [this](const AppFailure& failure) { failures.push_back(failure.code()); }});
  gone->setAnchor(&window);
  const fs::path framed = temp / "tmp" / "cover_1.png";
  fs::copy_file(picture("framed.png", 800, 160), framed);
  gone->applyFramedCover(framed);
  gone->setCoverValue("color:gray");
  waitUntil([&] { return failures.size() == 2; });
  EXPECT_EQ(failures, (std::vector<std::string>{"missing", "missing"}));
  EXPECT_FALSE(fs::exists(framed));
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(saves, 2);
  delete gone;
}

}  // namespace
}  // namespace vellumo::testing
