// The page screen over a real database: the title typed into the field is
// stored 500 ms later, the banners follow the trash state, a failed save
// and its retry, and the block count; the header lives inside the editor's
// one scroll surface; Escape closes the overlays in order.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextFrame>
#include <QTextLayout>

#include "editor/document/document_nodes.h"
#include "editor/ui/page_editor_view.h"
#include "pages/page_banners.h"
#include "pages/page_body_layout.h"
#include "pages/page_title_rules.h"
#include "pages/page_view_controller.h"
#include "pages/ui/page_cover.h"
#include "pages/ui/page_screen.h"
#include "pages/ui/toc_panel.h"
#include "store/pages/page_reader.h"
#include "store/pages/rename_page.h"
#include "store/pages_fixture.h"
#include "kits/fenwyk/app_theme.h"
#include "kits/fenwyk/fw_media_info.h"
#include "kits/tessary/ui/ty_button.h"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;

Block paragraph(int n, const std::string& text, const std::string& page, const std::string& type = "paragraph") {
  Block block;
  block.uid = std::string(28, 'b') + QString::number(n).rightJustified(4, '0').toStdString();
  block.pageUid = page;
  block.sortKey = "a" + QString::number(n).rightJustified(5, '0').toStdString();
  block.type = type;
  block.text = BlockText::fromJson(nlohmann::ordered_json::array({{{"t", text}}}));
  block.createdAt = Block::Time(1000ms);
  block.updatedAt = block.createdAt;
  return block;
}

// Runs the event loop until `done` holds or five seconds pass (the store's
// worker answers asynchronously).
template <typename F>
bool eventually(F done) {
  for (int i = 0; i < 500 && !done(); ++i) QTest::qWait(10);
  return done();
}

class PageScreenTest : public testing::PagesTest {
 protected:
  void SetUp() override {
    PagesTest::SetUp();
    rename = std::make_unique<RenamePage>(*pages, *unitOfWork);
    reader = std::make_unique<PageReader>(*db);
  }
  // Every `headingEvery`-th block is a heading (levels 1, 2, 3 in turn).
  void open(const Page& page, int blocks = 2, int headingEvery = 0) {
    controller = std::make_unique<EditorController>(page.uid, EditorHost{}, clock);
    std::vector<Block> stored;
    for (int i = 0; i < blocks; ++i) {
      const bool heading = headingEvery > 0 && i % headingEvery == 0;
      const std::string type = heading ? "heading" + std::to_string(1 + (i / headingEvery) % 3) : "paragraph";
      stored.push_back(paragraph(i, (heading ? "Heading " : "Line ") + std::to_string(i), page.uid, type));
    }
    controller->load(std::move(stored));
    queue = std::make_unique<BlockSaveQueue>(
        page.uid,
        [this](BlockChanges changes) -> QCoro::Task<void> {
          if (failSaves) throw std::runtime_error("disk said no");
          saved.push_back(std::move(changes));
          co_return;
        },
        timers);
    queue->attach(controller->changes());
    holder = std::make_unique<PageViewController>(page, *rename, *reader);
    saver = std::make_unique<PageTitleSaver>(timers, *holder, *rename, page.uid);
    PageScreenParts parts{.controller = *controller, .saveQueue = queue.get(), .titleSaver = *saver};
    parts.restoreFromTrash = [this] { ++restores; };
    parts.previewShown = [this] { return previewShown; };
    parts.hidePreview = [this] { previewShown = false; steps.push_back("preview"); };
    parts.gutterMenuOpen = [this] { return gutterMenuOpen; };
    parts.closeGutterMenu = [this] { gutterMenuOpen = false; steps.push_back("gutter"); };
    screen = std::make_unique<PageScreen>(page, std::move(parts));
    screen->resize(1000, 700);
    screen->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    screen.reset();
    saver.reset();
    if (queue) queue->dispose();
    PagesTest::TearDown();
  }
  template <typename W = QWidget>
  W* find(const char* key) const {
    return screen->findChild<W*>(QString::fromLatin1(key));
  }
  std::string storedTitle(const std::string& uid) {
    return run([this, uid](SqlSession& s) { return pages->byUid(s, uid)->title; });
  }

  testing::ManualTimerSource timers{clock};
  std::unique_ptr<RenamePage> rename;
  std::unique_ptr<PageReader> reader;
  std::unique_ptr<EditorController> controller;
  std::unique_ptr<BlockSaveQueue> queue;
  std::unique_ptr<PageViewController> holder;
  std::unique_ptr<PageTitleSaver> saver;
  std::unique_ptr<PageScreen> screen;
  std::vector<BlockChanges> saved;
  bool failSaves = false;
  int restores = 0;
  bool previewShown = false;
  bool gutterMenuOpen = false;
  std::vector<std::string> steps;
};

TEST_F(PageScreenTest, TheTitleTypedIsStoredHalfASecondLater) {
  const Page page = makePage("Old");
  open(page);
  auto* title = find<QPlainTextEdit>("page-title");
  ASSERT_NE(title, nullptr);
  title->setFocus();
  title->moveCursor(QTextCursor::End);
  QTest::keyClicks(title, " notes");
  timers.advance(499ms);
  QTest::qWait(50);
  EXPECT_EQ(storedTitle(page.uid), "Old");
  timers.advance(1ms);
  EXPECT_TRUE(eventually([&] { return storedTitle(page.uid) == "Old notes"; }));

  // Enter does not break the title: the caret goes to the first block.
  QTest::keyClick(title, Qt::Key_Return);
  EXPECT_EQ(title->toPlainText(), "Old notes");
  EXPECT_TRUE(eventually([&] { return screen->editor().hasFocus(); }));
  EXPECT_EQ(screen->editor().textCursor().position(), 0);
}

TEST_F(PageScreenTest, APageReadBeforeTheTitleWasStoredLeavesTheTypedTitleAlone) {
  const Page page = makePage("");
  open(page);
  auto* title = find<QPlainTextEdit>("page-title");
  title->setFocus();
  ASSERT_TRUE(eventually([&] { return title->hasFocus(); }));
  QTest::keyClicks(title, "Gar");
  // The field loses the focus (on X, a window manager that hands the
  // focus around can take it from the whole window): its save starts at
  // once, and a page read before that save landed arrives meanwhile.
  screen->editor().setFocus();
  ASSERT_TRUE(eventually([&] { return !title->hasFocus(); }));
  screen->setPage(page);
  EXPECT_EQ(title->toPlainText(), "Gar");
  // Typing goes on from what was typed, and all of it is stored.
  title->setFocus();
  title->moveCursor(QTextCursor::End);
  QTest::keyClicks(title, "den");
  screen->editor().setFocus();
  EXPECT_TRUE(eventually([&] { return storedTitle(page.uid) == "Garden" && !saver->pending(); }));
  EXPECT_EQ(title->toPlainText(), "Garden");

  // Once the saves have ended, a title stored elsewhere shows again.
  Page renamed = page;
  renamed.title = "Garden plans";
  screen->setPage(renamed);
  EXPECT_EQ(title->toPlainText(), "Garden plans");
}

TEST_F(PageScreenTest, TitleRules) {
  struct Row {
    QString old;
    QString edited;
    QString kept;
    bool toBody;
  };
  const QString long301 = QString(299, QLatin1Char('a')) + QStringLiteral("\U0001F600\U0001F600");
  const Row rows[] = {
      {"Plan", "Plans", "Plans", false},
      {"Plan", "Plan\n", "Plan", true},
      {"", "first line\nsecond line", "first linesecond line", true},
      {"", long301, QString(299, QLatin1Char('a')) + QStringLiteral("\U0001F600"), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.edited.toStdString());
    const TitleEdit edit = PageTitleRules::apply(row.old, row.edited);
    EXPECT_EQ(edit.text, row.kept);
    EXPECT_EQ(edit.moveToBody, row.toBody);
  }
  EXPECT_EQ(PageTitleRules::counterText(QString(279, QLatin1Char('x'))), "");
  EXPECT_EQ(PageTitleRules::counterText(QString(280, QLatin1Char('x'))), "280/300");

  const Page page = makePage("Old");
  open(page);
  auto* title = find<QPlainTextEdit>("page-title");
  title->setFocus();
  title->selectAll();
  QTest::keyClicks(title, QString(305, QLatin1Char('z')));
  EXPECT_EQ(title->toPlainText().size(), 300);
  EXPECT_TRUE(find<QLabel>("page-title-counter")->isVisible());
  EXPECT_EQ(find<QLabel>("page-title-counter")->text(), "300/300");
}

TEST_F(PageScreenTest, TrashBannerAndReadOnlyFollowThePage) {
  Page page = makePage("Binned");
  page.trashedAt = Page::Time(5000ms);
  open(page);
  EXPECT_NE(find("page-trash-banner"), nullptr);
  EXPECT_TRUE(find<QPlainTextEdit>("page-title")->isReadOnly());
  EXPECT_EQ(screen->editor().objectName(), "editor-read");
  QTest::mouseClick(find("page-restore"), Qt::LeftButton);
  EXPECT_EQ(restores, 1);

  page.trashedAt.reset();
  screen->setPage(page);
  QCoreApplication::processEvents();
  EXPECT_EQ(find("page-trash-banner"), nullptr);
  EXPECT_FALSE(find<QPlainTextEdit>("page-title")->isReadOnly());
  EXPECT_EQ(screen->editor().objectName(), "editor-edit");
}

TEST_F(PageScreenTest, AFailedSaveShowsTheBannerAndTryAgainSaves) {
  const Page page = makePage("Saving");
  open(page);
  failSaves = true;
  QTextCursor cursor(controller->document().blockAt(0));
  screen->editor().setTextCursor(cursor);
  screen->editor().setFocus();
  QTest::keyClicks(&screen->editor(), "x");
  timers.advance(500ms);
  EXPECT_TRUE(eventually([&] { return find("page-save-failed-banner") != nullptr; }));
  EXPECT_TRUE(saved.empty());

  failSaves = false;
  QTest::mouseClick(find("page-retry"), Qt::LeftButton);
  EXPECT_TRUE(eventually([&] { return find("page-save-failed-banner") == nullptr; }));
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved.back().upserted.at(0).text.toJsonText(), R"([{"t":"xLine 0"}])");
}

TEST_F(PageScreenTest, TheLongPageBannerShowsAboveAThousandBlocks) {
  EXPECT_TRUE(PageBanners::shown({.blockCount = 1000}).empty());
  EXPECT_EQ(PageBanners::shown({.trashed = true, .saveFailed = true, .blockCount = 1001}).size(), 3u);
  const Page page = makePage("Long");
  open(page, 1001);
  EXPECT_NE(find("page-too-long-banner"), nullptr);
  controller->ensureComplete();  // the last block is there to reach
  // Deleting one block crosses back.
  QTextCursor cursor(controller->document().blockAt(1000));
  screen->editor().setTextCursor(cursor);
  controller->handleIntent(DeleteBlockIntent{stripDashes(DocumentNodes::idOf(controller->document().blockAt(1000)))});
  EXPECT_TRUE(eventually([&] { return find("page-too-long-banner") == nullptr; }));
}

TEST_F(PageScreenTest, ALongTitleWrapsOverItsLinesAndTheHeaderGrowsWithIt) {
  Page page = makePage("Short");
  open(page, 4);
  auto* title = find<QPlainTextEdit>("page-title");
  QWidget* header = find("page-header");
  const QTextDocument& document = controller->document().document();
  const int lineHeight = QFontMetrics(title->font()).lineSpacing();
  const std::string sentence =
      "Notes from the quarterly planning meeting of the research group, with the open questions we kept";
  struct Case {
    const char* name;
    std::string title;
    int screenWidth;
  };
  const std::vector<Case> cases{
      {"one word", "Short", 1000},
      {"a sentence", sentence, 1000},
      {"the sentence on a narrower screen", sentence, 640},
      {"300 letters without a space", std::string(300, 'w'), 1000},
  };
  std::vector<int> lines;
  std::optional<int> headerBesidesTitle;
  for (const Case& c : cases) {
    screen->resize(c.screenWidth, 700);
    page.title = c.title;
    screen->setPage(page);
    QCoreApplication::processEvents();
    ASSERT_EQ(title->toPlainText().toStdString(), c.title) << c.name;
    // The field's own layout decides the lines; every one of them shows.
    const int shown = title->document()->firstBlock().layout()->lineCount();
    lines.push_back(shown);
    EXPECT_EQ(title->height(), shown * lineHeight + 2 * PageScreen::kTitlePadding) << c.name;
    EXPECT_EQ(title->verticalScrollBar()->maximum(), 0) << c.name;
    // The blocks start below the grown header.
    EXPECT_EQ(document.rootFrame()->frameFormat().topMargin(), header->height()) << c.name;
    if (!headerBesidesTitle) headerBesidesTitle = header->height() - title->height();
    EXPECT_EQ(header->height() - title->height(), *headerBesidesTitle) << c.name;
  }
  EXPECT_EQ(lines[0], 1);
  EXPECT_GT(lines[1], 1);
  EXPECT_GT(lines[2], lines[1]);
  EXPECT_GT(lines[3], 3);
}

TEST_F(PageScreenTest, AThemeSwitchWhileOpenRestylesTheEditorTheHeaderAndTheBanners) {
  Page page = makePage("Colours");
  page.trashedAt = Page::Time(5000ms);
  open(page, 6);
  auto* title = find<QPlainTextEdit>("page-title");
  QWidget* banner = find("page-trash-banner");
  ASSERT_NE(banner, nullptr);
  // Over the editor's blank lower part, beside the title's text, and
  // inside the banner's box (left of its text, below its icon).
  const auto editorPoint = [&] { return QPoint(screen->width() / 2, screen->height() - 10); };
  const auto headerPoint = [&] { return title->mapTo(screen.get(), QPoint(title->width() - 4, title->height() / 2)); };
  const auto bannerPoint = [&] {
    QWidget* shownBanner = find("page-trash-banner");
    return shownBanner->mapTo(screen.get(), QPoint(6, shownBanner->height() - 4));
  };
  struct Look {
    QColor editor, header, banner;
    QColor titleText;
    bool sheetDark;
  };
  const auto look = [&] {
    const QImage image = screen->grab().toImage();
    return Look{image.pixelColor(editorPoint()), image.pixelColor(headerPoint()), image.pixelColor(bannerPoint()),
                title->palette().color(QPalette::Text), screen->editor().stylesheet().key().dark};
  };
  const auto provide = [&](bool dark) {
    const kits::FwTheme& theme = dark ? kits::FwTheme::defaultDark() : kits::FwTheme::defaultLight();
    // Only the scope changes, as the app root's switch does: nobody calls
    // the screen.
    kits::AppTheme::provide(screen.get(),
                            kits::AppTheme::data(dark ? kits::FwBrightness::dark : kits::FwBrightness::light, theme));
    QCoreApplication::processEvents();
  };
  provide(false);
  const Look light = look();
  provide(true);
  const Look dark = look();
  const kits::FwTheme& darkTheme = kits::FwTheme::defaultDark();
  EXPECT_EQ(light.editor, kits::FwTheme::defaultLight().background.toQColor());
  EXPECT_EQ(dark.editor, darkTheme.background.toQColor());
  EXPECT_EQ(dark.header, darkTheme.background.toQColor());
  EXPECT_NE(dark.header, light.header);
  EXPECT_NE(dark.banner, light.banner);
  EXPECT_EQ(dark.titleText, darkTheme.text.toQColor());
  EXPECT_FALSE(light.sheetDark);
  EXPECT_TRUE(dark.sheetDark);
  // And back.
  provide(false);
  const Look again = look();
  EXPECT_EQ(again.editor, light.editor);
  EXPECT_EQ(again.banner, light.banner);
  EXPECT_EQ(again.titleText, light.titleText);
}

// The text zoom as the app root applies it: only the text scale of the
// screen's place changes; the title, its counter and the blocks' text take
// the new size at once, the header grows with the title, and 1 brings the
// sizes back.
TEST_F(PageScreenTest, TheTextScaleOfItsPlaceSizesTheTitleAndTheBlocksLive) {
  const Page page = makePage("Zoomed");
  open(page, 3);
  auto* title = find<QPlainTextEdit>("page-title");
  auto* counter = find<QLabel>("page-title-counter");
  ASSERT_TRUE(title && counter);
  struct Sizes {
    int title, counter, blocks, titleHeight;
  };
  const auto sizes = [&] {
    QCoreApplication::processEvents();
    return Sizes{title->font().pixelSize(), counter->font().pixelSize(),
                 screen->editor().stylesheet().baseFont().pixelSize(), title->height()};
  };
  const Sizes normal = sizes();
  EXPECT_EQ(normal.title, PageScreen::kTitleSize);
  EXPECT_EQ(normal.counter, 12);
  EXPECT_EQ(normal.blocks, 16);

  kits::FwMediaInfo::provide(screen.get(), {.textScale = 1.5});
  const Sizes zoomed = sizes();
  EXPECT_EQ(zoomed.title, 45);
  EXPECT_EQ(zoomed.counter, 18);
  EXPECT_EQ(zoomed.blocks, 24);
  EXPECT_GT(zoomed.titleHeight, normal.titleHeight);
  EXPECT_DOUBLE_EQ(screen->editor().config().textScale, 1.5);

  kits::FwMediaInfo::provide(screen.get(), {.textScale = 0.8});
  EXPECT_EQ(sizes().blocks, 13);
  kits::FwMediaInfo::provide(screen.get(), {.textScale = 1.0});
  const Sizes back = sizes();
  EXPECT_EQ(back.title, normal.title);
  EXPECT_EQ(back.blocks, normal.blocks);
  EXPECT_EQ(back.titleHeight, normal.titleHeight);
}

TEST_F(PageScreenTest, TheHeaderScrollsWithTheBlocksAsOneSurface) {
  const Page page = makePage("Surface");
  open(page, 60);
  QWidget* header = find("page-header");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->parentWidget(), screen->editor().viewport());
  QTextDocument& document = controller->document().document();
  EXPECT_EQ(document.rootFrame()->frameFormat().topMargin(), header->height());
  // 96 px of blank room below the last block.
  EXPECT_EQ(document.rootFrame()->frameFormat().bottomMargin(), PageScreen::kBottomSpace);
  // The first block starts below the header.
  EXPECT_GE(document.documentLayout()->blockBoundingRect(document.firstBlock()).top(), header->height());
  screen->editor().verticalScrollBar()->setValue(120);
  QCoreApplication::processEvents();
  EXPECT_EQ(header->y(), -120);
  // The kit's thin bar stands in for Qt's, at the page's right edge rather
  // than beside the centred text column.
  EXPECT_FALSE(screen->editor().verticalScrollBar()->isVisible());
  auto* thumb = screen->editor().findChild<QWidget*>(QStringLiteral("ty-scrollbar-vertical"));
  ASSERT_NE(thumb, nullptr);
  EXPECT_TRUE(thumb->isVisible());
  EXPECT_EQ(thumb->geometry().right(), screen->editor().width() - 1);
  // Laying the header out is not an edit.
  EXPECT_FALSE(controller->document().canUndo());
  EXPECT_TRUE(saved.empty());
  EXPECT_DOUBLE_EQ(PageBodyLayout::inset(1000, false, false), 140);
  EXPECT_DOUBLE_EQ(PageBodyLayout::inset(800, false, false), 88);
  EXPECT_DOUBLE_EQ(PageBodyLayout::inset(1400, true, false), 96);
  EXPECT_DOUBLE_EQ(PageBodyLayout::inset(1400, true, true), 340);
}

// Where the first block starts on screen, in the viewport's coordinates.
qreal firstBlockTopOn(PageEditorView& editor) {
  const QTextDocument* document = editor.document();
  return document->documentLayout()->blockBoundingRect(document->firstBlock()).top() -
         editor.verticalScrollBar()->value();
}

// The header's height is the document's top margin until the page has an
// edit history; a title that then takes another line (or loses one) moves
// the blocks with it and leaves the body's undo and redo steps as they were.
TEST_F(PageScreenTest, ATitleThatTakesAnotherLineLeavesTheBodysHistoryAlone) {
  const Page page = makePage("Short");
  open(page, 40);
  auto* title = find<QPlainTextEdit>("page-title");
  QWidget* header = find("page-header");
  PageEditorView& editor = screen->editor();
  QTextDocument& document = controller->document().document();
  QTextCursor cursor(controller->document().blockAt(0));
  editor.setTextCursor(cursor);
  editor.setFocus();
  QTest::keyClicks(&editor, "a");
  editor.setTextCursor(QTextCursor(controller->document().blockAt(2)));
  QTest::keyClicks(&editor, "b");
  const int undoSteps = document.availableUndoSteps();
  const int redoSteps = document.availableRedoSteps();
  ASSERT_GT(undoSteps, 0);
  const QString body = document.toPlainText();
  const int oneLine = header->height();

  title->setFocus();
  title->moveCursor(QTextCursor::End);
  QTest::keyClicks(title, " notes from the quarterly planning meeting of the research group, with the questions");
  QCoreApplication::processEvents();
  ASSERT_GT(title->document()->firstBlock().layout()->lineCount(), 1);
  ASSERT_GT(header->height(), oneLine);
  EXPECT_EQ(document.availableUndoSteps(), undoSteps);
  EXPECT_EQ(document.availableRedoSteps(), redoSteps);
  EXPECT_EQ(document.toPlainText(), body);
  // The blocks start right below the grown header, at the top and scrolled.
  EXPECT_EQ(firstBlockTopOn(editor), header->y() + header->height());
  editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->value() + 150);
  QCoreApplication::processEvents();
  EXPECT_EQ(firstBlockTopOn(editor), header->y() + header->height());
  editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->minimum());
  QCoreApplication::processEvents();
  EXPECT_EQ(header->y(), 0);
  EXPECT_EQ(firstBlockTopOn(editor), header->height());
  // A click just below the header lands in the first block.
  EXPECT_EQ(editor.cursorForPosition(QPoint(60, header->height() + 8)).block(), document.firstBlock());

  // Undo steps through the body's own changes: the last one typed goes.
  controller->handleIntent(UndoIntent{});
  EXPECT_NE(document.toPlainText(), body);
  EXPECT_LT(document.availableUndoSteps(), undoSteps);
  EXPECT_EQ(firstBlockTopOn(editor), header->y() + header->height());
  controller->handleIntent(RedoIntent{});
  EXPECT_EQ(document.toPlainText(), body);

  // Back to one line: the header and the blocks come back up.
  title->selectAll();
  QTest::keyClicks(title, "Short");
  QCoreApplication::processEvents();
  EXPECT_EQ(header->height(), oneLine);
  EXPECT_EQ(firstBlockTopOn(editor), header->y() + header->height());
  EXPECT_EQ(document.availableUndoSteps(), undoSteps);
  EXPECT_EQ(document.availableRedoSteps(), redoSteps);
}

// A fresh page whose title is typed keeps its blocks where they will be
// after a restart: the header keeps the title counter's line either way.
TEST_F(PageScreenTest, ATitleTypedOnAFreshPageLeavesTheBlocksWhereARestartPutsThem) {
  Page page = makePage("");
  open(page, 1);
  auto* title = find<QPlainTextEdit>("page-title");
  title->setFocus();
  QTest::keyClicks(title, "Plans");
  QCoreApplication::processEvents();
  PageEditorView& editor = screen->editor();
  QTextCursor cursor(controller->document().blockAt(0));
  editor.setTextCursor(cursor);
  editor.setFocus();
  QTest::keyClicks(&editor, "Heading");
  const qreal typed = firstBlockTopOn(editor);

  // The restart: a new editor and screen over the page as stored.
  screen.reset();
  saver.reset();
  queue->dispose();
  page.title = "Plans";
  open(page, 1);
  EXPECT_EQ(firstBlockTopOn(screen->editor()), typed);
}

// A cover added while far down a long page: the header grows above the
// blocks, yet it is no edit (no batch, no undo step, no change reported to
// the block sync), the view keeps its scroll position, and the page is laid
// out again down to what is shown, not to its end.
TEST_F(PageScreenTest, ACoverAddedFarDownALongPageKeepsTheViewAndIsNoEdit) {
  Page page = makePage("Long");
  open(page, 3000);
  // Far down: once the rest of the page is in, as when a reader gets there.
  ASSERT_TRUE(eventually([&] { return controller->isComplete(); }));
  QTextDocument& document = controller->document().document();
  auto* layout = document.documentLayout();
  QScrollBar* bar = screen->editor().verticalScrollBar();
  // Laid out down to block 1,500, the view is scrolled there.
  const int target = int(layout->blockBoundingRect(document.findBlockByNumber(1500)).top());
  bar->setValue(target);
  QCoreApplication::processEvents();
  ASSERT_EQ(bar->value(), target);
  int batches = 0;
  auto counting = controller->changes().subscribe([&](const BlockChangeBatch&) { ++batches; });
  const qreal insetBefore = controller->document().topInset();

  page.cover = "color:#3366CC";
  screen->setPage(page);

  const qreal inset = controller->document().topInset();
  // The cover on top, and less room above the title below it.
  EXPECT_EQ(inset, insetBefore + PageCover::kHeight - (PageScreen::kHeaderTop - PageScreen::kHeaderTopBelowCover));
  EXPECT_EQ(batches, 0);
  EXPECT_FALSE(controller->document().canUndo());
  // Not laid out to the end at once: the last block waits for the
  // background passes, the blocks in view do not.
  EXPECT_EQ(document.lastBlock().layout()->lineCount(), 0);
  const QTextBlock shown = screen->editor().cursorForPosition(QPoint(10, 10)).block();
  EXPECT_GT(shown.blockNumber(), 1400);
  EXPECT_GT(shown.layout()->lineCount(), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->value(), target);
  // Once laid out, the blocks start below the new header, in order.
  EXPECT_EQ(layout->blockBoundingRect(document.firstBlock()).top(), inset);
  EXPECT_GT(layout->blockBoundingRect(document.lastBlock()).top(),
            layout->blockBoundingRect(document.findBlockByNumber(2998)).top());
  EXPECT_EQ(batches, 0);
}

TEST_F(PageScreenTest, EscapeClosesThePreviewThenTheGutterMenuThenDismissesTheToolbar) {
  const Page page = makePage("Keys");
  open(page);
  previewShown = true;
  gutterMenuOpen = true;
  QTextCursor cursor(controller->document().blockAt(0));
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  screen->editor().setTextCursor(cursor);
  screen->editor().setFocus();
  for (int i = 0; i < 4; ++i) QTest::keyClick(&screen->editor(), Qt::Key_Escape);
  EXPECT_EQ(steps, (std::vector<std::string>{"preview", "gutter"}));
  EXPECT_EQ(screen->toolbarDismissals(), 2);
  // With nothing open and no selection, Escape is not the screen's.
  screen->editor().moveCursor(QTextCursor::End);
  QTest::keyClick(&screen->editor(), Qt::Key_Escape);
  EXPECT_EQ(screen->toolbarDismissals(), 2);
  EXPECT_EQ(EscapeChain::next({.previewShown = false, .gutterMenuOpen = true, .selectionExpanded = true}),
            EscapeStep::closeGutterMenu);
}

TEST_F(PageScreenTest, TheTableOfContentsFollowsEditsAndTheScrollAndRevealsOnClick) {
  const Page page = makePage("Outline");
  open(page, 120, 10);
  screen->setTableOfContentsShown(true);
  TocPanel* toc = screen->tableOfContents();
  ASSERT_NE(toc, nullptr);
  ASSERT_EQ(toc->entries().size(), 12u);
  EXPECT_EQ(toc->entries()[1].level, 2);
  EXPECT_EQ(toc->activeUid(), toc->entries()[0].blockUid);

  // A click on the eighth heading brings it near the top and makes it active.
  toc->setExpanded(true);
  QTest::mouseClick(toc, Qt::LeftButton, Qt::NoModifier, toc->rowRect(7).center());
  EXPECT_FALSE(toc->expanded());
  ASSERT_TRUE(eventually([&] { return !toc->scrolling(); }));
  const QTextBlock target = controller->document().blockAt(70);
  const double top = controller->document().document().documentLayout()->blockBoundingRect(target).top() -
                     screen->editor().verticalScrollBar()->value();
  EXPECT_NEAR(top, 0.05 * screen->editor().viewport()->height(), 2);
  EXPECT_EQ(toc->activeUid(), toc->entries()[7].blockUid);

  // Scrolling back to the top makes the first heading active again.
  screen->editor().verticalScrollBar()->setValue(0);
  EXPECT_EQ(toc->activeUid(), toc->entries()[0].blockUid);

  // Typing into a heading renames its entry; emptying a heading drops it.
  QTextCursor cursor(controller->document().blockAt(10));
  cursor.movePosition(QTextCursor::EndOfBlock);
  screen->editor().setTextCursor(cursor);
  screen->editor().setFocus();
  QTest::keyClicks(&screen->editor(), "!");
  EXPECT_EQ(toc->entries()[1].text, "Heading 10!");
  cursor = QTextCursor(controller->document().blockAt(20));
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  screen->editor().setTextCursor(cursor);
  QTest::keyClick(&screen->editor(), Qt::Key_Backspace);
  EXPECT_EQ(toc->entries().size(), 11u);
}

TEST_F(PageScreenTest, ALongPageShowsItsFirstPartAtOnceAndTheRestJoinsTheOutlineTheLookAndTheHiding) {
  const Page page = makePage("Long");
  open(page, 1100, 10);
  screen->setTableOfContentsShown(true);
  TocPanel* toc = screen->tableOfContents();
  ASSERT_NE(toc, nullptr);
  // The banner counts the page's blocks, not those built so far.
  EXPECT_NE(find("page-too-long-banner"), nullptr);
  ASSERT_FALSE(controller->isComplete());
  EXPECT_LT(toc->entries().size(), 110u);

  ASSERT_TRUE(eventually([&] { return controller->isComplete(); }));
  ASSERT_EQ(toc->entries().size(), 110u);
  EXPECT_EQ(toc->entries().back().text, "Heading 1090");
  EXPECT_NE(find("page-too-long-banner"), nullptr);
  // The last block has the page's look, as the first one has.
  const QTextDocument& document = controller->document().document();
  EXPECT_FALSE(document.lastBlock().layout()->formats().isEmpty());
  EXPECT_EQ(document.lastBlock().layout()->formats().front().format.font(),
            document.findBlockByNumber(1).layout()->formats().front().format.font());
  // Appending is no change to save.
  EXPECT_TRUE(queue->pendingUids().empty());
}

TEST_F(PageScreenTest, TheTableOfContentsUnfoldsFromItsCornerAndEasesToAHeadingUnlessMotionIsReduced) {
  const Page page = makePage("Outline");
  open(page, 120, 10);
  kits::AppTheme::provide(screen.get(), kits::AppTheme::data(kits::FwBrightness::light, kits::FwTheme::defaultLight()));
  // A panel on the test's clock and timers, where the page screen puts its own.
  TocPanel toc(*controller, screen->editor(), screen.get(), &clock, &timers);
  toc.move(screen->width() - TocPanel::kRight - toc.sizeHint().width(), TocPanel::kTop);
  toc.show();
  QScrollBar* bar = screen->editor().verticalScrollBar();

  toc.setExpanded(true);
  EXPECT_EQ(toc.size(), QSize(TocPanel::kPanelWidth, std::min(TocPanel::kPanelMaxHeight, toc.sizeHint().height())));
  EXPECT_EQ(toc.shownShare(), 0);
  EXPECT_EQ(toc.opacity(), 0);
  // Past a third of the way it is fully opaque but still clipped: the top
  // right corner is drawn, the bottom left one not yet.
  timers.advance(100ms);
  EXPECT_EQ(toc.opacity(), 1);
  EXPECT_GT(toc.shownShare(), 0.5);
  EXPECT_LT(toc.shownShare(), 1);
  const QImage mid = toc.grab().toImage();
  const QColor surface = kits::FwTheme::defaultLight().surface.toQColor();
  EXPECT_EQ(mid.pixelColor(mid.width() - 12, 12).rgb(), surface.rgb());
  EXPECT_NE(mid.pixelColor(4, mid.height() - 4).rgb(), surface.rgb());
  timers.advance(170ms);
  EXPECT_EQ(toc.shownShare(), 1);
  EXPECT_EQ(toc.unfoldProgress(), 1);

  // A click jumps back to where the reader was and eases down to the heading.
  const QTextBlock target = controller->document().blockAt(70);
  const auto headingTop = [&] {
    return controller->document().document().documentLayout()->blockBoundingRect(target).top() - bar->value();
  };
  toc.reveal(toc.entries()[7].blockUid);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_TRUE(toc.scrolling());
  timers.advance(175ms);
  EXPECT_GT(bar->value(), 0);
  EXPECT_GT(headingTop(), 0.05 * screen->editor().viewport()->height() + 2);
  timers.advance(200ms);
  EXPECT_FALSE(toc.scrolling());
  EXPECT_NEAR(headingTop(), 0.05 * screen->editor().viewport()->height(), 2);

  // Reduced motion: the panel opens whole and the click jumps.
  bar->setValue(0);
  toc.setReducedMotion(true);
  toc.setExpanded(true);
  EXPECT_EQ(toc.shownShare(), 1);
  EXPECT_EQ(toc.opacity(), 1);
  toc.reveal(toc.entries()[7].blockUid);
  EXPECT_FALSE(toc.scrolling());
  EXPECT_NEAR(headingTop(), 0.05 * screen->editor().viewport()->height(), 2);
}

TEST(TocOutlineTest, BatchesChangeOnlyTheBlocksTheyName) {
  const auto draft = [](const char* uid, const char* key, const char* type, const char* text) {
    Block b = paragraph(0, text, "page", type);
    b.uid = uid;
    b.sortKey = key;
    return b;
  };
  TocOutline outline;
  outline.reset({draft("a", "a1", "heading1", "Intro"), draft("b", "a2", "paragraph", "Body"),
                 draft("c", "a3", "heading2", "  Details  "), draft("d", "a4", "heading3", "   ")});
  const auto texts = [&] {
    std::vector<std::string> out;
    for (const auto& e : outline.entries()) out.push_back(e.blockUid + ":" + std::to_string(e.level) + ":" + e.text.toStdString());
    return out;
  };
  EXPECT_EQ(texts(), (std::vector<std::string>{"a:1:Intro", "c:2:Details"}));
  struct Row {
    BlockChangeBatch batch;
    bool changed;
    std::vector<std::string> after;
  };
  const std::vector<Row> rows = {
      {{{BlockUpsert{draft("b", "a2", "paragraph", "Body!")}}}, false, {"a:1:Intro", "c:2:Details"}},
      {{{BlockUpsert{draft("b", "a2", "heading3", "Body")}}}, true, {"a:1:Intro", "b:3:Body", "c:2:Details"}},
      {{{BlockUpsert{draft("c", "a0", "heading2", "Details")}}}, true, {"c:2:Details", "a:1:Intro", "b:3:Body"}},
      {{{BlockUpsert{draft("a", "a1", "heading1", "Intro")}}}, false, {"c:2:Details", "a:1:Intro", "b:3:Body"}},
      {{{BlockUpsert{draft("a", "a1", "paragraph", "Intro")}}}, true, {"c:2:Details", "b:3:Body"}},
      {{{BlockDelete{"c"}, BlockDelete{"zz"}}}, true, {"b:3:Body"}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(outline.apply(row.batch), row.changed);
    EXPECT_EQ(texts(), row.after);
  }
}

TEST_F(PageScreenTest, ScreenshotsInBothThemes) {
  Page page = makePage("Weekly review");
  page.trashedAt = Page::Time(5000ms);
  open(page, 6);
  screen->setPath({{"Work", [] {}}, {"Reviews", [] {}}});
  for (const bool dark : {false, true}) {
    const kits::FwTheme& theme = dark ? kits::FwTheme::defaultDark() : kits::FwTheme::defaultLight();
    kits::AppTheme::provide(screen.get(), kits::AppTheme::data(dark ? kits::FwBrightness::dark : kits::FwBrightness::light, theme));
    screen->setTheme(theme, dark);
    QCoreApplication::processEvents();
    const QImage image = screen->grab().toImage();
    // The title is drawn in the theme's text colour on its background.
    EXPECT_EQ(find<QPlainTextEdit>("page-title")->palette().color(QPalette::Text), theme.text.toQColor());
    EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), theme.background.toQColor());
    const QString folder = qEnvironmentVariable("VELLUMO_SHOTS_DIR");
    if (!folder.isEmpty()) image.save(folder + (dark ? "/page-screen-dark.png" : "/page-screen-light.png"));
  }
}

}  // namespace
}  // namespace vellumo
