/*
 * Each export is a coroutine that hands a lambda to a background worker and awaits the path of the
 * written file. For CSV and Markdown the worker reads through one ReadSnapshot, builds the whole
 * text and only then makes the folder and the file; the zip is left to WorkspaceExportWriter. A
 * failure leaves the catch block as an exception_ptr and is raised after it, as ExportWriteFailure
 * once its cause is logged. The zip export alone takes a cancel token, and after a failure it
 * waits for its worker to end and clears the folder before raising.
 */
#include "export/export_services.h"

#include <QDateTime>

#include <coroutine>
#include <memory>
#include <system_error>
#include <unordered_set>

#include "backup/background_task.h"
#include "backup/backup_files.h"
#include "log/diagnostic_log.h"
#include "model/blocks/rich_text.h"
#include "export/block_markdown.h"
#include "export/export_data_source.h"
#include "export/export_destination.h"
#include "export/file_names.h"
#include "export/markdown_csv_exporter.h"
#include "export/read_snapshot.h"
#include "export/single_page_links.h"
#include "export/workspace_export_writer.h"
#include "platform/clock.h"
#include "store/engine/new_id.h"
#include "store/pages/page_store.h"
#include "store/write/block_store.h"

namespace vellumo {
namespace {

constexpr const char* kLogArea = "export";

// Resumes once the worker thread of a run has ended.
struct WorkerEnd {
  std::shared_ptr<WorkerLife> life;
  // A worker that has already ended is not waited for: the coroutine goes on without suspending.
  bool await_ready() const { return life->hasEnded(); }
  void await_suspend(std::coroutine_handle<> handle) {
    life->onEnded([handle] { background_task_detail::resumeOnEventLoop(handle); });
  }
  void await_resume() const {}
};

// Writes `text` as the file `name` in `folder`, both made on the worker.
std::filesystem::path writeText(const std::filesystem::path& folder, const std::string& name, const std::string& text) {
  std::filesystem::create_directories(folder);
  // u8path reads the name as UTF-8 whatever the platform's narrow encoding is, so a title with
  // letters beyond ASCII keeps them in the file name.
  const std::filesystem::path path = folder / std::filesystem::u8path(name);
  WriteFile file(path);
  file.write(text);
  file.finish();
  return path;
}

// The cause is logged before the throw because ExportWriteFailure carries none of it. As this does
// not return, a coroutine can end with the call and needs no co_return after it.
[[noreturn]] void raiseAsWriteFailure(std::exception_ptr failure) {
  DiagnosticLog::record(kLogArea, failure);
  throw ExportWriteFailure();
}

// Tells the type by throwing the failure again, so `failure` must not be null; exportZip asks only
// after its catch block has filled it. A BackupException with another problem counts as an
// ordinary failure.
bool isCancel(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const BackupException& e) {
    return e.problem() == BackupProblem::cancelled;
  } catch (...) {
    return false;
  }
}

}  // namespace

ExportWriteFailure::ExportWriteFailure() : AppFailure("write", "the export could not be written") {}

// Exports of one day share this name; the folder with a new id made for each keeps them apart.
std::string ExportService::zipName() const {
  const QString day = QDateTime::fromMSecsSinceEpoch(clock_.nowMs()).toString(QStringLiteral("yyyy-MM-dd"));
  return "Vellumo-" + day.toStdString() + ".zip";
}

QCoro::Task<std::filesystem::path> ExportService::exportZip(CancelToken& token, std::function<void(double)> onProgress,
                                                            ExportTexts texts, bool wikilinks) {
  // Raised before there is a worker or a folder, so nothing has to be waited for or removed.
  // `token` is held by reference across the awaits and must outlive the task.
  if (token.isCancelled()) throw BackupException(BackupProblem::cancelled);
  WorkspaceExportJob job{places_.databaseFile, places_.attachmentsFolder, places_.tmpFolder / ("export-" + newId()),
                         zipName(), std::move(texts), wikilinks};
  // Shared by the run and by WorkerEnd below: a cancelled run can give its result while the worker
  // is still writing, and this tells when the worker has really stopped.
  auto life = std::make_shared<WorkerLife>();
  std::exception_ptr failure;
  try {
    auto run = BackgroundTask::run(
        [job](const BackgroundWork& work) { return WorkspaceExportWriter::write(job, work.progressSink(), work.cancelledCheck()); },
        "export_zip", std::move(onProgress), &token, life);
    std::filesystem::path written = co_await std::move(run);
    co_return written;
  } catch (...) {
    // co_await is not allowed inside a catch handler, so the failure is kept here and the waiting
    // and cleaning up follow the block.
    failure = std::current_exception();
  }
  // A cancel settles the run at once; the worker removes its folder when it
  // stops, and when it had finished just before, the finished zip is
  // removed here, so nothing stays behind either way.
  WorkerEnd ended{life};
  co_await ended;
  auto cleanup = removeExportFolder(job.workFolder);
  co_await std::move(cleanup);
  // A cancel is passed on as it came and is not logged; anything else goes to the log and changes
  // its type.
  if (isCancel(failure)) std::rethrow_exception(failure);
  raiseAsWriteFailure(failure);
}

QCoro::Task<std::filesystem::path> CsvExportService::exportCollection(std::string collectionUid, ExportTexts texts) {
  std::exception_ptr failure;
  try {
    // The lambda holds its own copies of all it uses, since it runs on another thread while this
    // coroutine is suspended.
    auto write = BackgroundTask::run(
        [database = places_.databaseFile, folder = places_.tmpFolder / ("export-" + newId()), collectionUid,
         texts](const BackgroundWork&) {
          ReadSnapshot snapshot(database);
          ExportLoadOptions options;
          options.collectionUid = collectionUid;
          const ExportData data = ExportDataSource::load(snapshot.session(), options);
          // The title is taken from the same loaded data as the rows, so the file's name and
          // content agree. When no page has the uid it stays empty, and the name then rests on
          // `untitled`.
          std::string title;
          for (const Page& page : data.pages) {
            if (page.uid == collectionUid) {
              title = page.title;
              break;
            }
          }
          const std::string name = FileNames::safe(title, texts.untitled) + ".csv";
          return writeText(folder, name, MarkdownCsvExporter::csvOf(data, texts, collectionUid));
        },
        "export_csv");
    std::filesystem::path written = co_await std::move(write);
    co_return written;
  } catch (...) {
    failure = std::current_exception();
  }
  raiseAsWriteFailure(failure);
}

QCoro::Task<std::filesystem::path> MarkdownExportService::exportPage(std::vector<Block> blocks, Page page,
                                                                     std::string untitled) {
  return write(std::move(blocks), std::move(page), std::move(untitled));
}

QCoro::Task<std::filesystem::path> MarkdownExportService::exportPage(Page page, std::string untitled) {
  return write(std::nullopt, std::move(page), std::move(untitled));
}

QCoro::Task<std::filesystem::path> MarkdownExportService::write(std::optional<std::vector<Block>> given, Page page,
                                                                std::string untitled) {
  std::exception_ptr failure;
  try {
    // The clock's milliseconds times 1000: a reading of 1700000000123 gives
    // "export-1700000000123000".
    const std::filesystem::path folder = places_.tmpFolder / ("export-" + std::to_string(clock_.nowMs() * 1000));
    auto write = BackgroundTask::run(
        [database = places_.databaseFile, folder, given = std::move(given), page, untitled](const BackgroundWork&) {
          ReadSnapshot snapshot(database);
          // A given body is used even when it has no blocks; only nullopt, which the overload
          // without blocks passes, reads the stored ones.
          const std::vector<Block> blocks = given ? *given : BlockStore::blocksOfPage(snapshot.session(), page.uid);
          std::vector<std::string> linked;
          // Keeps each uid once, in the order first met: links to a, b and a again ask the store
          // for a and b.
          std::unordered_set<std::string> seen;
          const auto add = [&](const std::string& uid) {
            if (seen.insert(uid).second) linked.push_back(uid);
          };
          for (const Block& block : blocks) {
            for (const std::string& uid : RichText::pageLinkTargets(block.text)) add(uid);
            if (const auto uid = block.linkedPageUid()) add(*uid);
          }
          // `links` is a named local because render works with the context taken from it, so it
          // has to live until the text is done.
          const SinglePageLinks links(PageStore::pagesByUids(snapshot.session(), linked),
                                      AttachmentStore::attachmentsOfPage(snapshot.session(), page.uid), untitled);
          return writeText(folder, FileNames::safe(page.title, untitled) + ".md",
                           BlockMarkdown::render(blocks, links.context()));
        },
        "export_page");
    std::filesystem::path written = co_await std::move(write);
    co_return written;
  } catch (...) {
    failure = std::current_exception();
  }
  raiseAsWriteFailure(failure);
}

QCoro::Task<void> removeExportFolder(std::filesystem::path folder) {
  auto removal = BackgroundTask::run(
      [folder](const BackgroundWork&) {
        std::error_code ignored;
        // With an error code remove_all reports instead of throwing, so a folder that is missing
        // or cannot be removed does not fail the task.
        std::filesystem::remove_all(folder, ignored);
      },
      "export_cleanup");
  co_await std::move(removal);
}

QCoro::Task<void> moveExportInto(std::filesystem::path written, std::filesystem::path destination,
                                 std::filesystem::path workFolder, std::function<void(double)> onProgress) {
  auto move = BackgroundTask::run(
      [written, destination, workFolder](const BackgroundWork& work) {
        // Placing comes first: when it throws, the removal is skipped and the work folder is still
        // there when the caller gets the failure.
        ExportDestination::place(written, destination, work.progressSink());
        if (!workFolder.empty()) {
          // The export is already at its destination, so a folder that cannot be removed does not
          // turn the move into a failure.
          std::error_code ignored;
          std::filesystem::remove_all(workFolder, ignored);
        }
      },
      "export_move", std::move(onProgress));
  co_await std::move(move);
}

}  // namespace vellumo
