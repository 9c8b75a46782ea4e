// Scrolling a page of 200 pictures from top to bottom, a screen at a time,
// each step drawn: the page editor with its picture views (each decodes a
// thumbnail of its own on a worker and only while near the screen) against
// a bare QTextEdit holding the same 200 pictures decoded in full, as a
// document that keeps its images would. Reported: the mean and slowest
// step, and the peak resident size over the scroll (sampled at each step).
//
// The pictures are 2400 x 1600 JPEGs imported once into a real database and
// attachments folder.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QCoroTask>

#include "attachments/attachment_availability.h"
#include "attachments/attachment_file_store.h"
#include "attachments/attachment_files.h"
#include "attachments/attachment_importer.h"
#include "attachments/attachment_locations.h"
#include "attachments/download_attachment.h"
#include "attachments/ui/attachment_block_view.h"
#include "log/app_folders.h"
#include "editor/engine/editor_controller.h"
#include "model/blocks/inline_content.h"
#include "editor/ui/page_editor_view.h"
#include "l10n/locale.h"
#include "l10n/vellumo_core_localizations.h"
#include "store/engine/app_database.h"
#include "store/engine/sql_session.h"
#include "store/write/attachment_block_write.h"
#include "store/write/store_context.h"
#include "store/write/unit_of_work.h"

#include "../store/bench_support.h"

namespace vellumo {
namespace {

namespace fs = std::filesystem;
using Clocked = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// Compares the memory and step times of scrolling one page of pictures in the page editor and in a
// plain text widget. main builds a World, which draws the pictures, saves them as JPEGs and
// imports them, keeping both the resulting blocks and the source paths. BM_ScrollPictures gives
// the blocks to the editor or loads the sources into a QTextEdit, then passes either view to
// scrollThrough, so both are measured by the same loop. The figures go to the benchmark's counters
// and to standard output.
constexpr int kPictures = 200;
constexpr int kWidth = 900;
constexpr int kHeight = 900;
constexpr const char* kPage = "0123456789abcdef0123456789abcdef";

// The resident size now, in MB.
double residentMb() {
  // The second field of statm is the resident size in pages, and the first is read only to get
  // past it. With 4096-byte pages, 51,200 pages are 200 MB. If the file cannot be read the result
  // is 0.
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Runs an event loop until the task has finished, so the setup can be written as plain sequential
// code. It needs the application object to exist.
template <typename T>
T await(QCoro::Task<T> task) {
  return QCoro::waitFor(std::move(task));
}

// A different picture each time: bands of colour with noise, so the files
// and their thumbnails all differ and none compresses to nothing.
QImage pictureNumber(int i) {
  QImage image(2400, 1600, QImage::Format_RGB32);
  // Seeded from the picture's number, so each picture differs from the others but is the same on
  // every run.
  std::mt19937 random(std::uint32_t(i) + 1);
  QPainter painter(&image);
  // The 16 bands of 100 rows cover all 1600 rows. This matters because a new QImage of a given
  // size starts with uninitialised pixels.
  for (int band = 0; band < 16; ++band) {
    painter.fillRect(0, band * 100, 2400, 100, QColor::fromHsv(int((i * 37 + band * 23) % 360), 160, 220));
  }
  for (int dot = 0; dot < 4000; ++dot) {
    painter.fillRect(int(random() % 2400), int(random() % 1600), 6, 6, QColor::fromRgb(random()));
  }
  return image;
}

// The members stand in the order they depend on one another: stamps is initialised from sink, and
// the constructor builds each object from ones made before it. Keep that order when adding a
// member, as destruction runs through it backwards.
struct World {
  fs::path root = bench::runFolder("vellumo-scroll-bench");
  bench::NullSink sink;
  HlcSource stamps{sink};
  std::unique_ptr<AppFolders> folders;
  std::unique_ptr<AppDatabase> db;
  std::unique_ptr<StoreContext> context;
  std::unique_ptr<UnitOfWork> unitOfWork;
  std::unique_ptr<AttachmentFiles> files;
  std::unique_ptr<AttachmentFileStore> fileStore;
  std::unique_ptr<AttachmentRepository> repository;
  std::unique_ptr<AttachmentBlockWrite> write;
  std::unique_ptr<AttachmentImporter> importer;
  std::unique_ptr<AttachmentLocations> locations;
  std::unique_ptr<AttachmentThumbnails> thumbnails;
  NoDownloads noDownloads;
  std::unique_ptr<AttachmentAvailability> availability;
  std::unique_ptr<DownloadAttachment> download;
  AttachmentArrivals arrivals;
  std::vector<Block> blocks;
  std::vector<fs::path> sources;

  World() {
    fs::create_directories(root / "sources");
    folders = std::make_unique<AppFolders>(root / "support");
    db = AppDatabase::openInBackground(root / "db.sqlite");
    context = std::make_unique<StoreContext>(*db, sink, SystemClock::instance());
    unitOfWork = std::make_unique<UnitOfWork>(*db);
    files = std::make_unique<AttachmentFiles>(*db, *folders);
    fileStore = std::make_unique<AttachmentFileStore>(*folders, *files);
    repository = std::make_unique<AttachmentRepository>(*fileStore, stamps, SystemClock::instance());
    write = std::make_unique<AttachmentBlockWrite>(*context, *unitOfWork, stamps);
    importer = std::make_unique<AttachmentImporter>(*repository, *write, SystemClock::instance());
    locations = std::make_unique<AttachmentLocations>(*folders);
    thumbnails = std::make_unique<AttachmentThumbnails>(*locations);
    availability = std::make_unique<AttachmentAvailability>(*db, *locations, *files, noDownloads);
    download = std::make_unique<DownloadAttachment>(*db, *locations, *availability, *thumbnails);
    // The page row goes in before the imports, which are all given this page's uid.
    await(db->run([](SqlSession& s) {
      s.execute("INSERT INTO pages (uid, kind, title, sort_key, created_at, updated_at, edited_at, hlc) "
                "VALUES (?, 'page', 'Pictures', 'a0', 1, 1, 1, 'page-hlc')",
                {std::string(kPage)});
    }));
    for (int i = 0; i < kPictures; ++i) {
      char key[16];
      // Four padded digits make text order match number order. For picture 7 the key is b0007: its
      // caption gets b00070 and the import is given b00071, and both sort before b00080, the next
      // caption.
      std::snprintf(key, sizeof key, "b%04d", i);
      const fs::path source = root / "sources" / ("picture-" + std::to_string(i) + ".jpg");
      pictureNumber(i).save(QString::fromStdString(source.string()), "JPEG", 85);
      sources.push_back(source);
      ImportedAttachment imported = await(importer->importFile(source, kPage, std::string(key) + "1", 0, "image/jpeg",
                                                               source.filename().string()));
      char uid[40];
      std::snprintf(uid, sizeof uid, "%032x", 0x70000 + i);
      // The caption exists only in this list; nothing here writes it to the database. The list
      // holds caption and picture in turn, 400 blocks in all.
      blocks.push_back(Block{.uid = uid,
                             .pageUid = kPage,
                             .sortKey = std::string(key) + "0",
                             .type = "paragraph",
                             .text = InlineContent::fromText("Picture " + std::to_string(i + 1))});
      blocks.push_back(std::move(imported.block));
    }
  }
  ~World() {
    // These two were built on the database, so they go before it closes, and download goes first
    // because it was also built on availability.
    download.reset();
    availability.reset();
    await(db->closeQuietly());
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};
std::unique_ptr<World> world;

struct ScrollFigures {
  double meanStepMs = 0;
  double slowestStepMs = 0;
  double peakGrowthMb = 0;
};

// Scrolls `view` from top to bottom a screen at a time, drawing each step and
// letting the event loop deliver what the workers finished.
ScrollFigures scrollThrough(QAbstractScrollArea& view, double residentBefore) {
  // The peak starts from the size after the view was built, while growth is counted from
  // residentBefore, which the caller reads before building it. Whatever the view loads up front is
  // therefore part of the growth.
  ScrollFigures figures;
  QScrollBar* bar = view.verticalScrollBar();
  int steps = 0;
  double total = 0;
  double peak = residentMb();
  // The maximum is read again at each step, as the range can change while the content is laid out.
  // With a maximum of 2000 the positions are 0, 900, 1800 and 2000. A page that fits the screen
  // still gets one step, so the mean never divides by zero.
  for (int value = 0;; value += kHeight) {
    const auto start = Clocked::now();
    bar->setValue(std::min(value, bar->maximum()));
    QApplication::processEvents();
    // repaint draws at once, where update would only queue the drawing and leave it outside the
    // measured step.
    view.viewport()->repaint();
    const double ms = Milliseconds(Clocked::now() - start).count();
    total += ms;
    figures.slowestStepMs = std::max(figures.slowestStepMs, ms);
    ++steps;
    // Sampled after the step's time was taken, so reading the file does not count as scrolling.
    peak = std::max(peak, residentMb());
    if (value >= bar->maximum()) break;
  }
  // What arrives after the last step still counts towards the peak.
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    peak = std::max(peak, residentMb());
  }
  figures.meanStepMs = total / steps;
  figures.peakGrowthMb = peak - residentBefore;
  return figures;
}

void report(benchmark::State& state, const ScrollFigures& figures) {
  state.counters["mean_step_ms"] = figures.meanStepMs;
  state.counters["slowest_step_ms"] = figures.slowestStepMs;
  state.counters["peak_growth_MB"] = figures.peakGrowthMb;
  state.counters["peak_resident_MB"] = residentMb();
}

void BM_ScrollPictures(benchmark::State& state) {
  const bool engine = state.range(0) != 0;
  // Lives outside the loop because the callback below captures it by reference, and the views made
  // through it must not outlive it.
  AttachmentBlockServices services{*world->download, world->arrivals,
                                   VellumoCoreLocalizations::load(Locale::parse("en")), "en"};
  for (auto _ : state) {
    const double before = residentMb();
    const auto start = Clocked::now();
    ScrollFigures figures;
    if (engine) {
      // Declared before the view that refers to it, so the view is destroyed first.
      EditorController controller(kPage, EditorHost{}, SystemClock::instance());
      controller.load(world->blocks);
      PageEditorCallbacks callbacks;
      callbacks.attachmentBlock = [&services](AttachmentBlockInput input, QWidget* parent) -> QWidget* {
        // The parent passed to the widget owns it and deletes it, as is usual in Qt.
        return new AttachmentBlockView(services, std::move(input), parent);
      };
      PageEditorView view(controller, PageEditorConfig{}, callbacks);
      view.resize(kWidth, kHeight);
      view.show();
      // Lets the show and layout events run first, so that the scroll bar has a range when
      // scrollThrough starts.
      QApplication::processEvents();
      figures = scrollThrough(view, before);
    } else {
      QTextEdit view;
      QTextDocument& document = *view.document();
      QTextCursor cursor(&document);
      for (int i = 0; i < kPictures; ++i) {
        cursor.insertText(QStringLiteral("Picture %1").arg(i + 1));
        cursor.insertBlock();
        const QString name = QStringLiteral("picture-%1").arg(i);
        // Decoded at full size and held by the document: 2400 x 1600 pixels at 4 bytes are about
        // 15 MB each, or some 3 GB for all 200.
        QImage picture(QString::fromStdString(world->sources[std::size_t(i)].string()));
        document.addResource(QTextDocument::ImageResource, QUrl(name), picture);
        QTextImageFormat image;
        // Must equal the name the resource was added under, as the document looks the picture up
        // by it.
        image.setName(name);
        image.setWidth(kWidth - 60);
        // Keeps the 3:2 shape of the sources: 840 wide gives 560 high.
        image.setHeight((kWidth - 60) * 2.0 / 3.0);
        cursor.insertImage(image);
        cursor.insertBlock();
      }
      view.resize(kWidth, kHeight);
      view.show();
      QApplication::processEvents();
      figures = scrollThrough(view, before);
    }
    // Covers building the view, the scroll and the view's destruction, since the scopes above have
    // closed by now. The step figures cover the scroll alone.
    state.SetIterationTime(std::chrono::duration<double>(Clocked::now() - start).count());
    report(state, figures);
    std::printf("  %-6s mean step %7.2f ms  slowest %7.2f ms  peak growth %7.1f MB\n", engine ? "engine" : "bare",
                figures.meanStepMs, figures.slowestStepMs, figures.peakGrowthMb);
  }
}
// The engine runs first, so its starting size is read before the other side has loaded 200 full
// pictures into the same process.
BENCHMARK(BM_ScrollPictures)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vellumo

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  vellumo::world = std::make_unique<vellumo::World>();
  benchmark::RunSpecifiedBenchmarks();
  // Reset while the application object still exists, because closing the database waits in an
  // event loop.
  vellumo::world.reset();
  benchmark::Shutdown();
  return 0;
}
