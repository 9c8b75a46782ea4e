#include "export/workspace_export_writer.h"

#include <system_error>

#include "export/block_prefetch.h"
#include "export/export_data_source.h"
#include "export/export_zip.h"
#include "export/markdown_csv_exporter.h"
#include "export/read_snapshot.h"
#include "export/workspace_export_records.h"

namespace vellumo {

std::filesystem::path WorkspaceExportWriter::write(const WorkspaceExportJob& job,
                                                   const std::function<void(double)>& onProgress,
                                                   const std::function<bool()>& isCancelled) {
  const auto report = [&onProgress](double fraction) {
    if (onProgress) onProgress(fraction);
  };
  try {
    std::filesystem::create_directories(job.workFolder);
    ReadSnapshot snapshot(job.databaseFile);
    SqlSession& session = snapshot.session();
    // The pages are kept in their compact index only; everything else a
    // file says is read when its turn comes.
    ExportPageIndex index = WorkspaceExportRecords::livePages(session);
    report(kLoadShare * 0.2);
    std::vector<std::string> collections;
    for (ExportPageIndex::Position page = 0; page < index.size(); ++page) {
      if (index.collection(page)) collections.emplace_back(index.uid(page));
    }
    ExportData schema;
    ExportDataSource::loadSchema(session, collections, {std::nullopt, {}, isCancelled}, schema);
    collections = {};
    report(kLoadShare * 0.5);
    MarkdownCsvExporter exporter(std::move(index), schema, job.texts, job.wikilinks);
    ExportLookups& lookups = exporter.lookups();
    ExportTree::assignPaths(lookups);
    report(kLoadShare * 0.8);
    // An attachment whose file is not on this computer is written as a
    // missing one, so that every link of the export leads to a file in it.
    std::vector<ExportEntry> attachments;
    ExportAttachmentNamer namer(lookups);
    WorkspaceExportRecords::forEachAttachment(session, lookups.index(), [&](const Attachment& attachment) {
      if (!ExportZip::sourceOf(job.attachmentsFolder, attachment)) return;
      if (std::optional<ExportEntry> entry = namer.add(attachment)) attachments.push_back(std::move(*entry));
    });
    report(kLoadShare);

    // The files in the tree's order, each made when the zip asks for it;
    // the reading goes through the same list on the prefetch's thread.
    const ExportPageIndex& pages = lookups.index();
    struct Cursor {
      ExportPageIndex::Position page = 0;
      bool table = false;  // the page's table comes next
    };
    const auto step = [&pages](Cursor& at, std::string& uid, bool& table) {
      if (at.table) {
        uid.assign(pages.uid(at.page));
        table = true;
        at.table = false;
        ++at.page;
        return true;
      }
      while (at.page < pages.size() && !pages.hasRecord(at.page)) ++at.page;
      if (at.page >= pages.size()) return false;
      uid.assign(pages.uid(at.page));
      table = false;
      if (pages.collection(at.page)) {
        at.table = true;
      } else {
        ++at.page;
      }
      return true;
    };
    Cursor writing;
    std::size_t attachmentAt = 0;
    const std::filesystem::path zipPath = job.workFolder / job.zipName;
    // From here on the session is read on the prefetch's thread only.
    BlockPrefetch files(
        session, [&step, reading = Cursor{}](ExportFileRecords& file) mutable { return step(reading, file.uid, file.table); },
        isCancelled);
    ExportZip::write(
        attachments.size() + ExportTree::pageEntryCount(lookups),
        [&](ExportEntry& entry) {
          if (attachmentAt < attachments.size()) {
            entry = std::move(attachments[attachmentAt++]);
            return true;
          }
          attachments = {};
          bool table = false;
          if (!step(writing, entry.pageUid, table)) return false;
          const ExportPageIndex::Position page = writing.table ? writing.page : writing.page - 1;
          entry.kind = table ? ExportEntry::Kind::table : ExportEntry::Kind::page;
          entry.path = ExportTree::entryPath(lookups, page, table ? ".csv" : ".md");
          entry.sourceFile.clear();
          return true;
        },
        [&](const ExportEntry& entry) {
          ExportFileRecords file = files.next(entry.pageUid);
          lookups.useRecords(file.records);
          std::string text = exporter.content(entry, file.blocks);
          lookups.useRecords(schema);  // none at hand: `file` ends here
          files.giveBack(std::move(file.blocks));
          return text;
        },
        job.attachmentsFolder, zipPath, [&](double x) { report(kLoadShare + (1 - kLoadShare) * x); }, isCancelled);
    return zipPath;
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove_all(job.workFolder, ignored);
    throw;
  }
}

}  // namespace vellumo
