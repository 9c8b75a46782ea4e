// Files reaching a real page screen over a real database: a PNG, a JPEG and
// a PDF dropped on the body (a drop event with file URLs) and a picture
// pasted from the clipboard become image and file blocks in their places,
// drawn by their own views over the editor's slots; the rows are there for
// a second connection, and the maintenance sweep keeps every stored file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTest>
#include <QUrl>

#include "attachments/sources/import_sources.h"
#include "attachments/sources/page_attachment_importer.h"
#include "attachments/ui/attachment_block_view.h"
#include "attachments/ui/attachment_picture.h"
#include "attachments/ui/qt_file_panels.h"
#include "answered_panels.h"
#include "attachments_fixture.h"
#include "editor/document/document_nodes.h"
#include "editor/document/node_format.h"
#include "editor/engine/editor_controller.h"
#include "model/blocks/inline_content.h"
#include "editor/ui/attachment_slots.h"
#include "editor/ui/page_editor_commands.h"
#include "editor/ui/page_editor_view.h"
#include "kits/fenwyk/app_theme.h"
#include "l10n/locale.h"
#include "pages/page_title_saver.h"
#include "pages/page_view_controller.h"
#include "pages/ui/page_screen.h"
#include "store/maintenance/remove_attachments.h"
#include "store/pages/page_reader.h"
#include "store/pages/rename_page.h"
#include "store/write/save_blocks.h"
#include "support/manual_time.h"

namespace vellumo::testing {
namespace {

namespace fs = std::filesystem;

class PageScreenAttachmentsTest : public AttachmentsTest {
 protected:
  void SetUp() override {
    AttachmentsTest::SetUp();
    std::vector<Block> blocks;
    for (const auto& [uid, key] : std::vector<std::pair<std::string, std::string>>{{std::string(32, '1'), "a1"},
                                                                                   {std::string(32, '2'), "a2"}}) {
      blocks.push_back(Block{.uid = uid, .pageUid = page, .sortKey = key, .type = "paragraph",
                             .text = InlineContent::fromText("Paragraph " + key)});
    }
    SaveBlocks save(*context, *unitOfWork, *stamps);
    controller = std::make_unique<EditorController>(page, EditorHost{}, clock);
    controller->load(awaitTask(save.call({.pageUid = page, .upserted = blocks})));

    ImportScreen importScreen{[this](const QString& text) { toasts.push_back(text); }, [] { return true; },
                              [] { return false; }, "too large", "went wrong"};
    pageImporter = std::make_unique<PageAttachmentImporter>(page, *controller, *importer, importScreen);
    fs::create_directories(temp / "paste-tmp");
    paster = std::make_unique<PagePasteHandler>(clipboard, *pageImporter, temp / "paste-tmp", clock,
                                                [](const QDateTime&) { return QStringLiteral("Pasted image.png"); });

    rename = std::make_unique<RenamePage>(*pages, *unitOfWork);
    reader = std::make_unique<PageReader>(*db);
    const Page shown = *load(page);
    holder = std::make_unique<PageViewController>(shown, *rename, *reader);
    saver = std::make_unique<PageTitleSaver>(timers, *holder, *rename, page);
    blockServices.emplace(
        AttachmentBlockServices{*download, arrivals, VellumoCoreLocalizations::load(Locale::parse("en")), "en"});
    PageScreenParts parts{.controller = *controller, .titleSaver = *saver};
    parts.editorCallbacks.attachmentBlock = [this](AttachmentBlockInput input, QWidget* parent) -> QWidget* {
      return new AttachmentBlockView(*blockServices, std::move(input), parent);
    };
    parts.attachments = pageImporter.get();
    parts.paste = paster.get();
    parts.editorCallbacks.insertAttachments = [this](bool pictures, std::function<void()> panelClosed) {
      return pictures ? pageImporter->insertImages(panels, "Images", std::move(panelClosed))
                      : pageImporter->insertFiles(panels, std::move(panelClosed));
    };
    screen = std::make_unique<PageScreen>(shown, std::move(parts));
    screen->resize(900, 1400);
    screen->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    screen.reset();
    saver.reset();
    paster.reset();
    pageImporter.reset();
    controller.reset();
    AttachmentsTest::TearDown();
  }

  // The page's blocks in the open document: a paragraph by its text, an
  // embed by its type and the name of its file.
  std::vector<std::string> documentShape() {
    std::vector<std::string> shape;
    const QTextDocument& document = controller->document().document();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
      const QString embed = block.blockFormat().stringProperty(NodeFormat::kEmbedType);
      shape.push_back(embed.isEmpty() ? block.text().toStdString() : embed.toStdString());
    }
    return shape;
  }
  // The same read from the stored rows through a connection of its own:
  // each block's type and, for an attachment block, its file's name.
  std::vector<std::string> storedShape() {
    auto second = AppDatabase::openInBackground(file());
    const auto shape = awaitTask(second->run([uid = page](SqlSession& s) {
      std::vector<std::string> out;
      for (const SqlRow& row : s.select("SELECT b.type AS type, a.original_name AS name FROM blocks b "
                                        "LEFT JOIN attachments a ON a.block_uid = b.uid "
                                        "WHERE b.page_uid = ? ORDER BY b.sort_key",
                                        {uid})) {
        const std::string type = sqlToText(row.at(0));
        out.push_back(type == "paragraph" ? type : type + ":" + sqlToText(row.at(1)));
      }
      return out;
    }));
    awaitTask(second->closeQuietly());
    return shape;
  }
  // The point of the block with this text, in the editor's viewport.
  QPoint pointOf(const QString& text) {
    const QTextDocument& document = controller->document().document();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
      if (block.text() == text) return screen->editor().cursorRect(QTextCursor(block)).center();
    }
    ADD_FAILURE() << "no block " << text.toStdString();
    return {};
  }
  std::vector<AttachmentBlockView*> blockViews() {
    std::vector<AttachmentBlockView*> views;
    const QTextDocument& document = controller->document().document();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
      const std::string uid = DocumentNodes::idOf(block).toStdString();
      if (auto* view = dynamic_cast<AttachmentBlockView*>(screen->editor().attachmentSlots()->viewOf(uid))) {
        views.push_back(view);
      }
    }
    return views;
  }
  fs::path drawnPicture(const std::string& name, int width, int height, const char* format, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 6));
    painter.drawEllipse(image.rect().adjusted(width / 4, height / 4, -width / 4, -height / 4));
    painter.end();
    const fs::path path = sources() / name;
    EXPECT_TRUE(image.save(QString::fromStdString(path.string()), format));
    return path;
  }

  ManualTimerSource timers{clock};
  AnsweredPanels panels;
  QtClipboardReader clipboard;
  AttachmentArrivals arrivals;
  std::optional<AttachmentBlockServices> blockServices;
  std::unique_ptr<EditorController> controller;
  std::unique_ptr<PageAttachmentImporter> pageImporter;
  std::unique_ptr<PagePasteHandler> paster;
  std::unique_ptr<RenamePage> rename;
  std::unique_ptr<PageReader> reader;
  std::unique_ptr<PageViewController> holder;
  std::unique_ptr<PageTitleSaver> saver;
  std::unique_ptr<PageScreen> screen;
  std::vector<QString> toasts;
};

TEST_F(PageScreenAttachmentsTest, SlashImageAndFileChooseInThePanelAndInsertAfterTheCaretsBlock) {
  PageEditorView& editor = screen->editor();
  editor.setFocus();
  QTextCursor caret(controller->document().document().findBlockByNumber(0));
  caret.movePosition(QTextCursor::EndOfBlock);
  editor.setTextCursor(caret);
  panels.whileOpen = [&] { editor.moveCursor(QTextCursor::End); };
  const auto typed = [&](const char* query) {
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, query);
    QTest::keyClick(&editor, Qt::Key_Return);
  };

  panels.answer = {drawnPicture("sunrise.png", 800, 400, "PNG", QColor(230, 120, 40))};
  typed("/image");
  waitUntil([&] { return documentShape().size() == 4; });
  ASSERT_EQ(panels.asked.size(), 1u);
  ASSERT_EQ(panels.asked.back().size(), 1u);
  EXPECT_EQ(panels.asked.back().front().label, "Images");
  // The typed query is gone and the picture follows the block it was typed
  // in, not the one the caret was in while the panel was open.
  EXPECT_EQ(documentShape(), (std::vector<std::string>{"Paragraph a1", "", "image", "Paragraph a2"}));

  // Any files; a picture that does not decode comes as a file.
  const std::vector<fs::path> broken = undecodablePictures();
  panels.answer = {source("notes.txt", "plain"), broken.front()};
  QTextCursor inFirst(controller->document().document().findBlockByNumber(0));
  inFirst.movePosition(QTextCursor::EndOfBlock);
  editor.setTextCursor(inFirst);
  typed("/file");
  waitUntil([&] { return documentShape().size() == 7; });
  EXPECT_TRUE(panels.asked.back().empty());
  // The first after the caret's block, the next after the page's last
  // attachment block (the picture further down).
  EXPECT_EQ(documentShape(),
            (std::vector<std::string>{"Paragraph a1", "", "file", "", "image", "file", "Paragraph a2"}));
  // The typed paragraphs wait for the save queue; the imports are stored.
  EXPECT_EQ(storedShape(), (std::vector<std::string>{"paragraph", "file:notes.txt", "image:sunrise.png",
                                                     "file:cut.png", "paragraph"}));
  EXPECT_TRUE(toasts.empty());

  // Cancelled: the query goes, nothing else changes.
  panels.answer.clear();
  const std::size_t blocks = documentShape().size();
  typed("/image");
  waitUntil([&] { return panels.asked.size() == 3; });
  QCoreApplication::processEvents();
  EXPECT_EQ(documentShape().size(), blocks + 1);  // the new empty paragraph the query was typed in
  for (const std::string& text : documentShape()) EXPECT_EQ(text.find("/image"), std::string::npos);

  // A read-only page opens no panel.
  editor.setReadOnly(true);
  EXPECT_EQ(awaitTask(editor.commands().insertImages()), 0);
  EXPECT_EQ(panels.asked.size(), 3u);
}

TEST_F(PageScreenAttachmentsTest, TheDesktopPanelAnswersWhatWasAcceptedInItAndNothingWhenCancelled) {
  const fs::path chosen = drawnPicture("chosen.png", 80, 40, "PNG", QColor(20, 20, 20));
  QtFilePanels desktop(screen.get());
  const auto openPanel = [&] {
    QFileDialog* panel = nullptr;
    waitUntil([&] {
      panel = screen->findChild<QFileDialog*>("file-panel");
      return panel != nullptr && panel->isVisible();
    });
    return panel;
  };
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    auto choosing = desktop.pickImage("Images");
    QFileDialog* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->nameFilters().front().startsWith("Images (*.png *.jpg"));
    if (accept) {
      panel->selectFile(QString::fromStdString(chosen.string()));
      static_cast<QDialog*>(panel)->accept();  // as the panel's Open button does
    } else {
      panel->reject();
    }
    EXPECT_EQ(awaitTask(std::move(choosing)), accept ? std::vector<fs::path>{chosen} : std::vector<fs::path>{});
    // The panel goes once answered.
    waitUntil([&] { return screen->findChild<QFileDialog*>("file-panel") == nullptr; });
  }
  // A panel whose window goes while it is open answers nothing, and the
  // one waiting for it goes on instead of waiting for ever.
  auto host = std::make_unique<QWidget>(screen.get());
  QtFilePanels closing(host.get());
  auto choosing = closing.pickImage("Images");
  waitUntil([&] { return host->findChild<QFileDialog*>("file-panel") != nullptr; });
  host.reset();
  EXPECT_EQ(awaitTask(std::move(choosing)), std::vector<fs::path>{});
}

TEST_F(PageScreenAttachmentsTest, DroppedAndPastedFilesBecomeBlocksInPlaceThatStayStoredAndSwept) {
  const fs::path png = drawnPicture("sunrise.png", 1600, 800, "PNG", QColor(230, 120, 40));
  const fs::path jpeg = drawnPicture("forest.jpg", 800, 600, "JPEG", QColor(40, 140, 70));
  const fs::path pdf = source("report.pdf", "%PDF-1.4\n% a small document\n%%EOF\n");

  QMimeData dropped;
  dropped.setUrls({QUrl::fromLocalFile(QString::fromStdString(png.string())),
                   QUrl::fromLocalFile(QString::fromStdString(jpeg.string())),
                   QUrl::fromLocalFile(QString::fromStdString(pdf.string()))});
  QWidget* body = screen->editor().viewport();
  const QPoint at = pointOf("Paragraph a1");
  QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(body, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(body, &drop);
  EXPECT_TRUE(drop.isAccepted());
  waitUntil([&] { return documentShape().size() == 5; });
  // The dropped files follow the block under the pointer, in their order;
  // no file URL became text.
  EXPECT_EQ(documentShape(), (std::vector<std::string>{"Paragraph a1", "image", "image", "file", "Paragraph a2"}));

  // A picture on the clipboard, pasted with the caret in the last paragraph.
  QImage pasted(640, 480, QImage::Format_RGB32);
  pasted.fill(QColor(60, 90, 200));
  QGuiApplication::clipboard()->setImage(pasted);
  QTextCursor caret(controller->document().document().lastBlock());
  screen->editor().setTextCursor(caret);
  screen->editor().setFocus();
  QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
  QCoreApplication::sendEvent(&screen->editor(), &paste);
  // The picture goes after the last block; the editor keeps an empty
  // paragraph after a closing image for the caret.
  const std::vector<std::string> afterPaste{"Paragraph a1", "image", "image", "file", "Paragraph a2", "image", ""};
  waitUntil([&] { return documentShape() == afterPaste; });
  EXPECT_TRUE(toasts.empty());

  const std::vector<std::string> stored = storedShape();
  EXPECT_EQ(stored, (std::vector<std::string>{"paragraph", "image:sunrise.png", "image:forest.jpg", "file:report.pdf",
                                              "paragraph", "image:Pasted image.png"}));
  EXPECT_TRUE(fs::is_empty(temp / "paste-tmp"));  // the pasted picture's working file is gone

  // Every block is drawn by its own view over its slot, in document order
  // and below the one before it.
  waitUntil([&] {
    const auto views = blockViews();
    return views.size() == 4 && std::all_of(views.begin(), views.end(), [](auto* v) { return v->isLoaded(); });
  });
  // Pictures are decoded on workers in any order: a view that grows moves
  // the ones below it once the layout has made its slot taller.
  // The text's layout and the views' places settle in separate passes, so
  // both are awaited before they are compared.
  waitUntil([&] {
    const auto views = blockViews();
    for (std::size_t i = 1; i < views.size(); ++i) {
      if (views[i]->geometry().top() < views[i - 1]->geometry().bottom()) return false;
    }
    return views.size() == 4 && pointOf("Paragraph a2").y() > views[2]->geometry().bottom();
  });
  const auto views = blockViews();
  ASSERT_EQ(views.size(), 4u);
  EXPECT_EQ(views[0]->shown(), AttachmentBlockView::Shown::picture);
  EXPECT_EQ(views[1]->shown(), AttachmentBlockView::Shown::picture);
  EXPECT_EQ(views[2]->shown(), AttachmentBlockView::Shown::fileCard);
  EXPECT_EQ(views[3]->shown(), AttachmentBlockView::Shown::picture);
  for (std::size_t i = 1; i < views.size(); ++i) {
    EXPECT_GE(views[i]->geometry().top(), views[i - 1]->geometry().bottom()) << i;
  }
  // The slot grew to the picture: the paragraph after the file card starts
  // below the card, not under it.
  EXPECT_GT(pointOf("Paragraph a2").y(), views[2]->geometry().bottom());

  for (const bool dark : {false, true}) {
    const kits::FwTheme& theme = dark ? kits::FwTheme::defaultDark() : kits::FwTheme::defaultLight();
    kits::AppTheme::provide(screen.get(),
                            kits::AppTheme::data(dark ? kits::FwBrightness::dark : kits::FwBrightness::light, theme));
    screen->setTheme(theme, dark);
    for (auto* view : blockViews()) {
      if (view->picture()) view->picture()->repaint();
    }
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500) QCoreApplication::processEvents();
    const QString folder = qEnvironmentVariable("VELLUMO_SHOTS_DIR");
    if (!folder.isEmpty()) {
      screen->grab().save(folder + (dark ? "/page-attachments-dark.png" : "/page-attachments-light.png"));
    }
  }

  // Maintenance: no stored file is taken while its row names it.
  const std::size_t before = filesIn(attachmentsFolder());
  EXPECT_EQ(before, 4u);
  RemoveAttachments maintenance(*context, *unitOfWork, *files);
  awaitTask(maintenance.call());
  EXPECT_EQ(filesIn(attachmentsFolder()), before);
  EXPECT_EQ(storedShape(), stored);
}

}  // namespace
}  // namespace vellumo::testing
