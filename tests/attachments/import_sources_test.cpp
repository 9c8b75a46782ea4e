/*
 * Exercises the ways files reach an open page: a list of paths, the file panels, the clipboard and
 * a drop. They lead to one PageAttachmentImporter, which stores each file and adds its block to
 * the editor's document as well as the database, so tests can compare both orders. The fixture
 * starts with three stored paragraphs known as "1", "2" and "3". The flags alive and readOnly
 * stand for the screen's state and are changed in the middle of tests to see which work is still
 * done.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QMimeData>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>

#include "attachments/sources/import_sources.h"
#include "attachments/sources/page_attachment_importer.h"
#include "attachments/ui/page_drop.h"
#include "editor/ui/text_edit_binding.h"
#include "answered_panels.h"
#include "attachments_fixture.h"
#include "editor/engine/editor_controller.h"
#include "model/blocks/inline_content.h"
#include "store/write/save_blocks.h"

namespace vellumo::testing {
namespace {

namespace fs = std::filesystem;

// Answers are not used up by a read, so a test must clear them before the next paste. The counter
// lets a test prove that the clipboard was not touched at all.
class FakeClipboard final : public ClipboardReader {
 public:
  std::vector<fs::path> tryReadFiles() override {
    ++reads;
    return files;
  }
  std::optional<QByteArray> tryReadImage() override {
    ++reads;
    return image;
  }
  std::vector<fs::path> files;
  std::optional<QByteArray> image;
  int reads = 0;
};

class ImportSourcesTest : public AttachmentsTest {
 protected:
  void SetUp() override {
    AttachmentsTest::SetUp();
    std::vector<Block> blocks;
    // Each uid is one digit repeated 32 times, which is what lets documentOrder() name a paragraph
    // by its first character.
    for (const auto& [uid, key] : std::vector<std::pair<std::string, std::string>>{
             {std::string(32, '1'), "a1"}, {std::string(32, '2'), "a2"}, {std::string(32, '3'), "a3"}}) {
      blocks.push_back(Block{.uid = uid, .pageUid = page, .sortKey = key, .type = "paragraph",
                             .text = InlineContent::fromText("text " + key)});
    }
    SaveBlocks save(*context, *unitOfWork, *stamps);
    stored = awaitTask(save.call({.pageUid = page, .upserted = blocks}));
    editor = std::make_unique<EditorController>(page, EditorHost{}, clock);
    editor->load(stored);
    // The callbacks read the fixture's members at the moment they are called, so flipping alive or
    // readOnly in a test takes effect without building the importer again.
    ImportScreen screen{[this](const QString& text) { toasts.push_back(text); }, [this] { return alive; },
                        [this] { return readOnly; }, "too large", "went wrong"};
    pageImporter = std::make_unique<PageAttachmentImporter>(page, *editor, *importer, screen);
    paster = std::make_unique<PagePasteHandler>(clipboard, *pageImporter, temp / "paste-tmp", clock,
                                                [](const QDateTime& time) {
                                                  return QStringLiteral("Pasted image %1.png")
                                                      .arg(pastedImageTime(time, "en"));
                                                });
    fs::create_directories(temp / "paste-tmp");
  }
  // Goes in reverse order of construction, since the paste handler was given the importer and the
  // importer the editor, and all of it before the base class takes down the database.
  void TearDown() override {
    paster.reset();
    pageImporter.reset();
    editor.reset();
    AttachmentsTest::TearDown();
  }
  // The document's stored blocks in order: an attachment block by its
  // file's name, any other by the first digit of its uid.
  // Nodes the editor adds without storing them (the empty paragraph after a
  // final embed) are left out.
  std::vector<std::string> documentOrder() {
    std::vector<std::string> order;
    for (const BlockDraft& draft : editor->sync().draftsFor()) {
      if (count("SELECT count(*) AS n FROM blocks WHERE uid = '" + draft.uid + "'") == 0) continue;
      order.push_back(draft.props.contains("att") ? originalNameOf(draft.props["att"]) : draft.uid.substr(0, 1));
    }
    return order;
  }
  std::string originalNameOf(const std::string& attachmentUid) {
    return run([attachmentUid](SqlSession& s) {
      return s.select("SELECT original_name FROM attachments WHERE uid = ?", {attachmentUid}).at(0).text("original_name");
    });
  }

  std::vector<Block> stored;
  std::unique_ptr<EditorController> editor;
  std::unique_ptr<PageAttachmentImporter> pageImporter;
  std::unique_ptr<PagePasteHandler> paster;
  FakeClipboard clipboard;
  AnsweredPanels panels;
  std::vector<QString> toasts;
  bool alive = true;
  bool readOnly = false;
};

TEST_F(ImportSourcesTest, DroppedFilesGoInOrderAfterTheAnchorAndFoldersAreSkipped) {
  fs::create_directories(sources() / "folder");
  // The folder comes first, so the test also shows that skipping it neither stops the files behind
  // it nor shows a toast.
  const std::vector<fs::path> dropped{sources() / "folder", source("one.txt", "1"), source("two.pdf", "2")};
  EXPECT_EQ(awaitTask(pageImporter->importPaths(dropped, std::string(32, '1'))), 2);
  EXPECT_EQ(documentOrder(), (std::vector<std::string>{"1", "one.txt", "two.pdf", "2", "3"}));
  EXPECT_TRUE(toasts.empty());
}

TEST_F(ImportSourcesTest, LaterFilesFollowTheLastAttachmentBlockOfThePage) {
  EXPECT_EQ(awaitTask(pageImporter->importPaths({source("below.txt", "b")}, std::string(32, '3'))), 1);
  const std::vector<fs::path> three{source("x.txt", "x"), source("y.txt", "y"), source("z.txt", "z")};
  // The anchor places the first file only. x.txt goes after paragraph 1; the page's last
  // attachment block is then still below.txt, so y.txt goes after that one, and z.txt after y.txt.
  EXPECT_EQ(awaitTask(pageImporter->importPaths(three, std::string(32, '1'))), 3);
  EXPECT_EQ(documentOrder(), (std::vector<std::string>{"1", "x.txt", "2", "3", "below.txt", "y.txt", "z.txt"}));
  // The stored sort keys give the same order.
  const auto keys = run([this](SqlSession& s) {
    std::vector<std::string> names;
    // The left join keeps the paragraphs, which have no attachment; their name is null and the
    // uid's first digit takes its place, as in documentOrder().
    for (const SqlRow& row : s.select("SELECT b.uid, a.original_name FROM blocks b LEFT JOIN attachments a "
                                      "ON a.block_uid = b.uid WHERE b.page_uid = ? ORDER BY b.sort_key",
                                      {page}))
      names.push_back(row.optionalText("original_name").value_or(row.text("uid").substr(0, 1)));
    return names;
  });
  EXPECT_EQ(keys, documentOrder());
}

TEST_F(ImportSourcesTest, AFailedFileShowsItsToastAndTheOthersStillImport) {
  const fs::path big = sources() / "big.bin";
  ASSERT_FALSE(shell("truncate -s 104857601 " + quoted(big) + " && echo ok").empty());
  const std::vector<fs::path> paths{big, sources() / "absent.txt", source("fine.txt", "f")};
  EXPECT_EQ(awaitTask(pageImporter->importPaths(paths, std::nullopt)), 1);
  // The toasts come in the order of the paths: one byte over the limit gives the size message, the
  // absent file the general one.
  EXPECT_EQ(toasts, (std::vector<QString>{"too large", "went wrong"}));
  // With the screen gone the same oversized file adds no third toast.
  alive = false;
  EXPECT_EQ(awaitTask(pageImporter->importPaths({big}, std::nullopt)), 0);
  EXPECT_EQ(toasts.size(), 2u);
}

TEST_F(ImportSourcesTest, PasteTakesFilesFirstThenAPictureAsATemporaryPng) {
  // Both kinds are offered at once. A single row afterwards shows that the picture was left alone
  // when files were there.
  clipboard.files = {source("clip.txt", "c")};
  clipboard.image = QByteArray("\x89PNG\r\n\x1a\n", 8);
  EXPECT_TRUE(awaitTask(paster->paste()));
  EXPECT_EQ(rows(), 1);

  clipboard.files.clear();
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  clipboard.image = png;
  // 15 December 2026, 14:30 UTC.
  clock.set(Clock::TimePoint(std::chrono::milliseconds(1797345000000)));
  // With the files cleared, the paste falls through to the picture and names it from the clock set
  // just above.
  EXPECT_TRUE(awaitTask(paster->paste()));
  const auto pasted = run([](SqlSession& s) {
    return s.select("SELECT original_name, ext, mime FROM attachments WHERE mime = 'image/png'").at(0);
  });
  EXPECT_EQ(pasted.text("ext"), "png");
  EXPECT_EQ(pasted.text("original_name"),
            QStringLiteral("Pasted image %1.png")
                .arg(pastedImageTime(QDateTime::fromMSecsSinceEpoch(1797345000000), "en"))
                .toStdString());
  EXPECT_EQ(pasted.text("original_name").find('/'), std::string::npos);
  // The picture is imported by way of a temporary file, which must be gone once the paste is done.
  EXPECT_TRUE(fs::is_empty(temp / "paste-tmp"));

  clipboard.image.reset();
  EXPECT_FALSE(awaitTask(paster->paste()));
  readOnly = true;
  // Taken just before the last paste: on a read-only page it must return false without reading the
  // clipboard, even though a picture is waiting there.
  const int reads = clipboard.reads;
  clipboard.image = png;
  EXPECT_FALSE(awaitTask(paster->paste()));
  EXPECT_EQ(clipboard.reads, reads);
}

TEST_F(ImportSourcesTest, PastedPictureNamesHoldNoPathSeparator) {
  const QDateTime time(QDate(2026, 12, 15), QTime(14, 30), Qt::UTC);
  EXPECT_EQ(pastedImageTime(time, "en"), "12-15-2026 14.30");
  for (const char* locale : {"de", "ja", "fr", "uk"}) {
    const QString text = pastedImageTime(time, locale);
    EXPECT_FALSE(text.contains('/') || text.contains(':')) << text.toStdString();
  }
}

TEST_F(ImportSourcesTest, FilePanelsOfferThePictureGroupOrAnyFileAndRespectTheScreen) {
  // The fake panel returns this file whatever groups it is asked for, so the SVG is imported by
  // both calls below and gives the two image blocks counted later, although the picture group does
  // not list svg.
  panels.answer = {source("d.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>")};
  EXPECT_EQ(awaitTask(pageImporter->insertFiles(panels)), 1);
  // An empty list of groups puts no restriction on the files offered.
  EXPECT_TRUE(panels.asked.back().empty());
  EXPECT_EQ(awaitTask(pageImporter->insertImages(panels, "Images")), 1);
  ASSERT_EQ(panels.asked.back().size(), 1u);
  const FileTypeGroup group = panels.asked.back().front();
  EXPECT_EQ(group.label, "Images");
  EXPECT_FALSE(group.extensions.contains("svg") || group.extensions.contains("tif") || group.extensions.contains("tiff"));
  EXPECT_TRUE(group.extensions.contains("heic"));
  EXPECT_EQ(count("SELECT count(*) AS n FROM blocks WHERE type = 'image'"), 2);

  // The screen goes away while the panel is open, so the state has to be checked again after the
  // answer; the chosen file is not imported.
  panels.whileOpen = [this] { alive = false; };
  EXPECT_EQ(awaitTask(pageImporter->insertFiles(panels)), 0);
  alive = true;
  panels.whileOpen = nullptr;
  readOnly = true;
  // On a read-only page the panel must not even open, so the number of requests stays the same.
  const std::size_t asked = panels.asked.size();
  EXPECT_EQ(awaitTask(pageImporter->insertFiles(panels)), 0);
  EXPECT_EQ(panels.asked.size(), asked);
  // Picking only returns a path and involves no page, so it still works with readOnly set.
  EXPECT_EQ(awaitTask(PageAttachmentImporter::pickImageFile(panels, "Images")), panels.answer.front());
  panels.answer.clear();
  EXPECT_EQ(awaitTask(PageAttachmentImporter::pickImageFile(panels, "Images")), std::nullopt);
}

TEST_F(ImportSourcesTest, ADropImportsAfterTheBlockNearestToThePointer) {
  QTextEdit view;
  TextEditBinding binding(view, *editor);
  view.resize(600, 400);
  view.show();
  // Block numbers start at 0, so pointIn(1) lies in paragraph "2". The view has to be bound and
  // laid out first, or the caret rectangle would not match the text.
  const auto pointIn = [&](int blockNumber) {
    const QTextBlock block = view.document()->findBlockByNumber(blockNumber);
    QTextCursor cursor(block);
    return view.cursorRect(cursor).center();
  };
  fs::create_directories(sources() / "folder");
  const auto dropped = [&](std::vector<fs::path> paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const auto& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path.string()));
    data->setUrls(urls);
    return data;
  };
  auto first = dropped({sources() / "folder", source("a.txt", "a"), source("b.txt", "b")});
  EXPECT_EQ(awaitTask(PageDrop::dropFiles(*pageImporter, view, *first, pointIn(1))), 2);
  EXPECT_EQ(documentOrder(), (std::vector<std::string>{"1", "2", "a.txt", "b.txt", "3"}));
  // Far below and to the right of the last block: after the nearest one.
  auto below = dropped({source("c.txt", "c")});
  EXPECT_EQ(awaitTask(PageDrop::dropFiles(*pageImporter, view, *below, QPoint(5000, 390))), 1);
  EXPECT_EQ(documentOrder().back(), "c.txt");
  readOnly = true;
  auto ignored = dropped({source("d.txt", "d")});
  EXPECT_EQ(awaitTask(PageDrop::dropFiles(*pageImporter, view, *ignored, pointIn(0))), 0);
  EXPECT_EQ(rows(), 3);
}

TEST_F(ImportSourcesTest, OnlyLocalFilesOfAClipboardOrDropAreTaken) {
  QMimeData data;
  // The web address in the middle is dropped and the order of the local files is kept.
  data.setUrls({QUrl::fromLocalFile("/tmp/a b.png"), QUrl("https://example.com/x.png"), QUrl::fromLocalFile("/tmp/c")});
  EXPECT_EQ(localFilesOf(data), (std::vector<fs::path>{"/tmp/a b.png", "/tmp/c"}));
  QMimeData copied;
  // The first line of this format is the action, not a file, and the http entry is not local, so
  // one path is left.
  copied.setData("x-special/gnome-copied-files", "copy\nfile:///tmp/d.txt\nhttp://e/f");
  EXPECT_EQ(localFilesOf(copied), (std::vector<fs::path>{"/tmp/d.txt"}));
  QMimeData picture;
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::blue);
  // Only image data is set here, no PNG bytes, so pngOf() has to encode it.
  picture.setImageData(image);
  const auto png = pngOf(picture);
  ASSERT_TRUE(png);
  EXPECT_TRUE(png->startsWith("\x89PNG"));
  EXPECT_EQ(pngOf(QMimeData()), std::nullopt);
}

}  // namespace
}  // namespace vellumo::testing
