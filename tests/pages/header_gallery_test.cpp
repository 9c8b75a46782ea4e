// PNGs of the page header's pieces on the real page screen, light and dark:
// the cover with its controls under the pointer, the cover image dialog
// framing a picture, the cover colour dialog, the preview card of a page
// mention and the unfolded table of contents. Written to VELLUMO_SHOTS_DIR
// when it is set; the checks here are the ones a look at them relies on.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QEnterEvent>
#include <QTest>

#include "editor/ui/page_editor_view.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/runtime/ui/overlay_host.h"
#include "kits/tessary/ui/ty_anchored_popover.h"
#include "kits/tessary/ui/ty_dialog.h"
#include "pages/page_view_controller.h"
#include "colors/ui/color_dialog.h"
#include "pages/ui/cover_dialog.h"
#include "pages/ui/mention_hover.h"
#include "pages/ui/page_cover_view.h"
#include "pages/ui/page_screen.h"
#include "pages/ui/toc_panel.h"
#include "store/pages/page_reader.h"
#include "store/pages/rename_page.h"
#include "store/pages_fixture.h"
#include "support/color_settings_world.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;

// Builds a block from a number that sets both its uid and its place on the page. The times are
// fixed, so they do not vary between runs.
Block blockOf(int n, const std::string& page, const std::string& type, nlohmann::ordered_json runs) {
  Block block;
  block.uid = "blk" + std::to_string(1000 + n);
  block.pageUid = page;
  // Sort keys are text, and adding 1000 keeps them at four digits so that they sort as numbers do:
  // a1002 comes before a1010, while a2 would come after a10.
  block.sortKey = "a" + std::to_string(1000 + n);
  block.type = type;
  block.text = BlockText::fromJson(std::move(runs));
  block.createdAt = Block::Time(1000ms);
  block.updatedAt = block.createdAt;
  return block;
}

nlohmann::ordered_json words(const std::string& text) { return nlohmann::ordered_json::array({{{"t", text}}}); }

// Holds one window with one page screen in it. A test calls open() first, since theme() uses the
// screen without checking for it, and then save() for each picture.
class HeaderGalleryTest : public testing::PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    rename = std::make_unique<RenamePage>(*pages, *unitOfWork);
    reader = std::make_unique<PageReader>(*db);
    window.resize(1100, 760);
    window.show();
  }
  // Takes things down from the outside in: the hover built on the screen, then the screen, then
  // the saver the screen was given, all before the base fixture closes down. The screen is a child
  // of the window, which would otherwise delete it only when the fixture's members are destroyed.
  void TearDown() override {
    hover.reset();
    delete screen;
    saver.reset();
    PagesTest::TearDown();
  }
  void open(const Page& page) {
    controller = std::make_unique<EditorController>(page.uid, EditorHost{}, clock);
    std::vector<Block> blocks;
    const char* headings[] = {"Planting plan", "Spring beds", "Tomatoes", "Herbs", "Autumn beds", "Notes"};
    // Each round adds a heading and a paragraph as blocks 2i and 2i + 1. The heading level 1 + i %
    // 3 runs 1, 2, 3, 1, 2, 3, which gives the table of contents nested entries. Only the first
    // paragraph holds a mention, of "seeds", and the test later looks for it in block 1.
    for (int i = 0; i < 6; ++i) {
      blocks.push_back(blockOf(2 * i, page.uid, "heading" + std::to_string(1 + i % 3), words(headings[i])));
      blocks.push_back(blockOf(2 * i + 1, page.uid, "paragraph",
                               i == 0 ? nlohmann::ordered_json::array({{{"t", "See "}}, {{"p", "seeds"}},
                                                                       {{"t", " for what to order this year."}}})
                                      : words("Water in the morning, mulch after the first warm week.")));
    }
    controller->load(std::move(blocks));
    holder = std::make_unique<PageViewController>(page, *rename, *reader);
    saver = std::make_unique<PageTitleSaver>(timers, *holder, *rename, page.uid);
    PageScreenParts parts{.controller = *controller, .titleSaver = *saver};
    // Knows only the mentioned page; for another uid the title is absent.
    parts.editorCallbacks.titleOf = [](const std::string& uid) -> std::optional<std::string> {
      return uid == "seeds" ? std::optional<std::string>("Seed list") : std::nullopt;
    };
    parts.setCoverValue = [](std::optional<std::string>) {};
    parts.pickCoverImage = [](bool) {};
    // Draws a gradient and calls back before returning, so the cover needs neither an attachment
    // nor a wait.
    parts.loadCover = [](const std::string&, std::function<void(QImage)> loaded) {
      QImage image(1600, 320, QImage::Format_RGB32);
      QPainter painter(&image);
      QLinearGradient sky(0, 0, 1600, 320);
      sky.setColorAt(0, QColor(0x2E, 0x7D, 0x6B));
      sky.setColorAt(1, QColor(0xC5, 0xE1, 0xA5));
      painter.fillRect(image.rect(), sky);
      loaded(image);
    };
    screen = new PageScreen(page, std::move(parts), &window);
    screen->setGeometry(window.rect());
    screen->show();
    screen->setTableOfContentsShown(true);
    // Lets pending events run before a caller reads geometry from the new screen.
    QCoreApplication::processEvents();
  }
  // Sets the theme on the window as well as on the screen.
  void theme(bool dark) {
    const kits::FwTheme& theme = dark ? kits::FwTheme::defaultDark() : kits::FwTheme::defaultLight();
    kits::AppTheme::provide(&window, kits::AppTheme::data(dark ? kits::FwBrightness::dark : kits::FwBrightness::light, theme));
    screen->setTheme(theme, dark);
    QCoreApplication::processEvents();
  }
  void save(const QString& name, bool dark) {
    // The wait also happens when no folder is set, so checks placed after save() see the same
    // settled state with or without pictures.
    QTest::qWait(400);  // every fade and unfolding has ended
    const QString folder = qEnvironmentVariable("VELLUMO_SHOTS_DIR");
    if (!folder.isEmpty()) window.grab().toImage().save(folder + "/" + name + (dark ? "-dark.png" : "-light.png"));
  }
  void closeRoutes() {
    // Pops until the host reports that nothing was left to close; the call in the condition does
    // all the work.
    while (kits::OverlayHost::of(&window)->pop()) {
    }
    QCoreApplication::processEvents();
  }

  testing::ManualTimerSource timers{clock};
  std::unique_ptr<RenamePage> rename;
  std::unique_ptr<PageReader> reader;
  std::unique_ptr<EditorController> controller;
  std::unique_ptr<PageViewController> holder;
  std::unique_ptr<PageTitleSaver> saver;
  std::unique_ptr<MentionHover> hover;
  QWidget window;
  PageScreen* screen = nullptr;
};

TEST_F(HeaderGalleryTest, TheHeaderPiecesInBothThemes) {
  Page page = makePage("Garden journal");
  page.icon = "emoji:🌱";
  page.cover = "att:cover";
  open(page);
  // Needs the editor of an open screen, so it comes after open(). The preview is built by hand,
  // with the open page as its only ancestor; no "seeds" page has to exist in the database.
  hover = std::make_unique<MentionHover>(
      screen->editor(), *screen,
      MentionHoverParts{.loadPreview = [page](std::string) -> QCoro::Task<PagePreview> {
                          Page seeds;
                          seeds.uid = "seeds";
                          seeds.title = "Seed list";
                          seeds.icon = "emoji:🌻";
                          co_return PagePreview{.uid = "seeds",
                                                .page = seeds,
                                                .ancestors = {page},
                                                .texts = {"Tomatoes: Sungold, San Marzano, Black Krim.",
                                                          "Beans and peas go in after the last frost; order early "
                                                          "because the climbing varieties sell out by March."}};
                        },
                        .canRemoveLink = [] { return true; }});
  // Both themes run on the same screen, so each round must undo what it opened: the contents panel
  // is folded, the pointer leaves the cover, the card is hidden and the dialogs are closed.
  for (const bool dark : {false, true}) {
    theme(dark);
    auto* cover = screen->cover();
    // Sent by hand, so the controls appear wherever the real pointer is. The wait after it lets
    // their fade reach full opacity.
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), cover->mapToGlobal(QPointF(20, 20)));
    QApplication::sendEvent(cover, &enter);
    QTest::qWait(200);
    EXPECT_EQ(cover->controlsOpacity(), 1.0);
    save("cover-controls", dark);

    TocPanel* toc = screen->tableOfContents();
    ASSERT_NE(toc, nullptr);
    toc->setExpanded(true);
    // At the body's top right corner, unfolded towards the left; the kit's
    // thin scrollbar lies over the body's edge, inside that margin.
    EXPECT_EQ(toc->geometry().right(), screen->editor().geometry().right() - TocPanel::kRight);
    EXPECT_EQ(toc->geometry().top(), screen->editor().geometry().top() + TocPanel::kTop);
    save("page-header", dark);
    // Relies on the wait inside save(): setExpanded(true) starts the unfolding, and only by now
    // has it ended.
    EXPECT_EQ(toc->shownShare(), 1.0);
    toc->setExpanded(false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(cover, &leave);

    // The mention in the first paragraph, shown as hovering does.
    const QTextBlock paragraph = controller->document().blockAt(1);
    // This box is in document coordinates. The probe below subtracts the scroll position to get a
    // point in the visible area.
    const QRectF box = screen->editor().document()->documentLayout()->blockBoundingRect(paragraph);
    std::optional<MentionReference> mention;
    // Walks along the middle of the paragraph in steps of 4 pixels and stops at the first point
    // that hits a mention, so the test does not depend on font widths.
    for (int x = int(box.left()); x < int(box.right()) && !mention; x += 4) {
      mention = MentionHover::mentionAt(
          screen->editor(), QPoint(x, int(box.center().y()) - screen->editor().verticalScrollBar()->value()));
    }
    ASSERT_TRUE(mention);
    EXPECT_EQ(mention->pageUid, "seeds");
    hover->preview().showAt(*mention, QPointF(box.left() + 60, box.center().y()));
    hover->preview().pointerEntered();  // as if the pointer had gone into it
    QTest::qWait(50);
    ASSERT_TRUE(hover->card() && hover->card()->arrived());
    save("mention-card", dark);
    // A card taller than its pending height has made room for the loaded texts.
    EXPECT_GT(hover->panel()->height(), MentionPreviewCard::kPendingHeight);
    hover->preview().hide();

    CoverPickerSources sources{
        .pickImageFile = []() -> QCoro::Task<std::optional<std::filesystem::path>> { co_return std::nullopt; },
        .fileOf = [this](std::string) -> QCoro::Task<std::optional<std::filesystem::path>> {
          // Writes a real file for the dialog, whatever uid is asked for. At 2400 by 900 the
          // picture is much less wide for its height than the 1600 by 320 cover, so there is
          // something to frame, and the circle right of the centre shows which part was taken.
          const std::filesystem::path file = temp / "cover-source.png";
          QImage image(2400, 900, QImage::Format_RGB32);
          QPainter painter(&image);
          painter.fillRect(image.rect(), QColor(0x8D, 0x6E, 0x63));
          painter.setBrush(QColor(0xFF, 0xCA, 0x28));
          painter.drawEllipse(QPointF(1700, 300), 180, 180);
          painter.fillRect(QRect(0, 600, 2400, 300), QColor(0x55, 0x8B, 0x2F));
          // Painting has to end before the image is written to disk.
          painter.end();
          image.save(QString::fromStdString(file.string()));
          co_return file;
        },
        .clock = &clock,
        .tempFolder = temp / "."};
    // The sources are moved into the dialog, which is why they are built anew in each round.
    CoverDialog::show(screen, "att:cover", std::move(sources), [](std::optional<std::filesystem::path>) {});
    QTest::qWait(300);
    save("cover-dialog", dark);
    closeRoutes();

    // Lives until the end of this round and lends its colors to the dialog, so closeRoutes() must
    // run before the round ends.
    testing::ColorSettingsWorld colors({}, {"#1E88E5", "#E53935"});
    ColorDialog::show(screen,
                      {.title = QStringLiteral("Cover color"),
                       .message = QStringLiteral("Drag in the square and the bar, or type the code. Click + to save "
                                                 "the color and use it again on other pages."),
                       .confirmLabel = QStringLiteral("Use this color")},
                      kits::FwPickedColor{kits::FwColor::rgb(0x223E5F), QStringLiteral("blue")}, colors.colors,
                      [](std::optional<kits::FwPickedColor>) {});
    // No wait of its own is needed here, since save() pauses before it grabs the window.
    save("cover-color-dialog", dark);
    closeRoutes();
  }
}

}  // namespace
}  // namespace vellumo
