#include "export/workspace_export_writer.h"

#include <functional>
#include <system_error>

#include "export/block_prefetch.h"
#include "export/export_data_source.h"
#include "export/export_zip.h"
#include "export/markdown_csv_exporter.h"
#include "export/read_snapshot.h"
#include "export/workspace_export_records.h"

namespace vellumo {
namespace {

// The index of the pages, beside the zip in the export's folder until the
// zip is written.
constexpr const char* kIndexFile = "pages.index";

// The page and table files of the index in their order, one at a time: a
// page's Markdown file, then, for a collection, its table.
class FileCursor {
 public:
  // The next file's page and kind from `source` (the index or a reader of
  // it), or none after the last.
  template <typename Source>
  std::optional<ExportPageIndex::Entry> next(Source& source, bool& table) {
    if (tableNext_) {
      tableNext_ = false;
      table = true;
      return page_;
    }
    page_ = source.nextRecorded(page_ ? page_->at : 0);
    if (!page_) return std::nullopt;
    table = false;
    tableNext_ = page_->collection;
    return page_;
  }

 private:
  std::optional<ExportPageIndex::Entry> page_;
  bool tableNext_ = false;
};

void writeZip(const WorkspaceExportJob& job, const std::filesystem::path& zipPath, const std::filesystem::path& indexFile,
              const std::function<void(double)>& report, const std::function<bool()>& isCancelled) {
  ReadSnapshot snapshot(job.databaseFile);
  SqlSession& session = snapshot.session();
  // The pages are kept in their index only; everything else a file says
  // is read when its turn comes.
  ExportPageIndex index(indexFile);
  WorkspaceExportRecords::livePages(session, index);
  report(WorkspaceExportWriter::kLoadShare * 0.2);
  std::vector<std::string> collections;
  index.forEachCollection([&collections](const std::string& uid) { collections.push_back(uid); });
  ExportData schema;
  ExportDataSource::loadSchema(session, collections, {std::nullopt, {}, isCancelled}, schema);
  collections = {};
  report(WorkspaceExportWriter::kLoadShare * 0.5);
  MarkdownCsvExporter exporter(std::move(index), schema, job.texts, job.wikilinks);
  ExportLookups& lookups = exporter.lookups();
  ExportTree::assignPaths(lookups);
  report(WorkspaceExportWriter::kLoadShare * 0.8);
  // An attachment whose file is not on this computer is written as a
  // missing one, so that every link of the export leads to a file in it.
  std::size_t contents = 0;
  ExportAttachmentNamer namer(lookups);
  WorkspaceExportRecords::forEachAttachment(session, lookups.index(), [&](const Attachment& attachment) {
    if (ExportZip::sourceOf(job.attachmentsFolder, attachment) && namer.add(attachment)) ++contents;
  });
  ExportPageIndex& pages = lookups.index();
  pages.commit();
  report(WorkspaceExportWriter::kLoadShare);

  // The files in the index's order, each made when the zip asks for it;
  // the reading goes through the same list on the prefetch's thread, on a
  // connection of its own to the index.
  ExportPageIndex::Reader reader(indexFile);
  ExportTargetCache targets(reader);
  // From here on the session is read by the prefetch only (on its thread,
  // or in place on one core). The pages a file links to are looked up
  // there too, beside the rendering of the files before it.
  BlockPrefetch files(
      session,
      [&reader, reading = FileCursor()](ExportFileRecords& file) mutable {
        const std::optional<ExportPageIndex::Entry> page = reading.next(reader, file.table);
        if (!page) return false;
        file.uid = page->uid;
        return true;
      },
      isCancelled, std::bind_front(&WorkspaceExportRecords::readWithTargets, std::ref(targets)),
      BlockPrefetch::readingForThisProcess());
  FileCursor writing;
  std::int64_t contentAt = 0;
  bool contentsDone = false;
  ExportZip::write(
      contents + ExportTree::pageEntryCount(lookups),
      [&](ExportEntry& entry) {
        if (!contentsDone) {
          if (const std::optional<ExportPageIndex::Content> content = pages.nextContent(contentAt)) {
            contentAt = content->at;
            entry = {std::string(ExportTree::kRoot) + "/" + content->path, ExportEntry::Kind::attachment, {},
                     content->key};
            return true;
          }
          contentsDone = true;
        }
        bool table = false;
        const std::optional<ExportPageIndex::Entry> page = writing.next(pages, table);
        if (!page) return false;
        entry.kind = table ? ExportEntry::Kind::table : ExportEntry::Kind::page;
        entry.path = ExportTree::entryPath(*page->record, table ? ".csv" : ".md");
        entry.pageUid = page->uid;
        entry.sourceFile.clear();
        return true;
      },
      [&](const ExportEntry& entry) {
        ExportFileRecords file = files.next(entry.pageUid);
        lookups.useRecords(file.records);
        lookups.useTargets(&file.targets);
        std::string text = exporter.content(entry, file.blocks);
        lookups.useTargets(nullptr);
        lookups.useRecords(schema);  // none at hand: `file` ends here
        files.giveBack(std::move(file));
        return text;
      },
      job.attachmentsFolder, zipPath,
      [&](double x) { report(WorkspaceExportWriter::kLoadShare + (1 - WorkspaceExportWriter::kLoadShare) * x); },
      isCancelled);
}

}  // namespace

std::filesystem::path WorkspaceExportWriter::write(const WorkspaceExportJob& job,
                                                   const std::function<void(double)>& onProgress,
                                                   const std::function<bool()>& isCancelled) {
  const auto report = [&onProgress](double fraction) {
    if (onProgress) onProgress(fraction);
  };
  try {
    std::filesystem::create_directories(job.workFolder);
    const std::filesystem::path zipPath = job.workFolder / job.zipName;
    const std::filesystem::path indexFile = job.workFolder / kIndexFile;
    writeZip(job, zipPath, indexFile, report, isCancelled);
    std::filesystem::remove(indexFile);
    return zipPath;
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove_all(job.workFolder, ignored);
    throw;
  }
}

}  // namespace vellumo
