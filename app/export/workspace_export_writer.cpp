#include "export/workspace_export_writer.h"

#include <system_error>

#include "export/block_prefetch.h"
#include "export/export_data_source.h"
#include "export/export_zip.h"
#include "export/markdown_csv_exporter.h"
#include "export/read_snapshot.h"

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
    ExportData data =
        ExportDataSource::load(session, {std::nullopt, [&](double x) { report(kLoadShare * x); }, isCancelled});
    // An attachment whose file is not on this computer is written as a
    // missing one, so that every link of the export leads to a file in it.
    std::erase_if(data.attachments, [&job](const Attachment& attachment) {
      return !ExportZip::sourceOf(job.attachmentsFolder, attachment);
    });
    MarkdownCsvExporter exporter(data, job.texts, job.wikilinks);
    const std::vector<ExportEntry> entries = exporter.build();
    const std::filesystem::path zipPath = job.workFolder / job.zipName;
    std::vector<std::string> pageUids;
    for (const ExportEntry& entry : entries) {
      if (entry.kind == ExportEntry::Kind::page) pageUids.push_back(entry.pageUid);
    }
    // From here on the session reads blocks on the prefetch's thread only.
    BlockPrefetch blocks(session, std::move(pageUids), isCancelled);
    ExportZip::write(
        entries,
        [&](const ExportEntry& entry) {
          if (entry.kind != ExportEntry::Kind::page) return exporter.content(entry, {});
          std::vector<Block> pageBlocks = blocks.next(entry.pageUid);
          std::string text = exporter.content(entry, pageBlocks);
          blocks.giveBack(std::move(pageBlocks));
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
