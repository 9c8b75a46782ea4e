// The export's services: the workspace as a zip, one collection as CSV and
// one page as Markdown, each written into a fresh folder inside the
// staging folder ("tmp") and answered as the path of the written file. The
// UI thread only awaits: each runs on a worker of its own that reads the
// database through its own reading connection (ReadSnapshot) and writes
// the file.
#pragma once

#include <QCoroTask>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/blocks/block.h"
#include "export/export_data.h"
#include "store/write/app_failure.h"

namespace vellumo {

class CancelToken;
class Clock;

// The export's failure (code "write"); its cause is in the log under
// "export".
class ExportWriteFailure : public AppFailure {
 public:
  ExportWriteFailure();
};

struct ExportPlaces {
  std::filesystem::path databaseFile;
  std::filesystem::path tmpFolder;          // the staging folder
  std::filesystem::path attachmentsFolder;  // the stored attachment files
};

class ExportService {
 public:
  // Borrows `clock`, which must outlive the service.
  ExportService(ExportPlaces places, const Clock& clock) : places_(std::move(places)), clock_(clock) {}

  // Writes the workspace export zip into "tmp/export-<id>/" and gives its
  // path. Progress runs from 0 to 1. Cancelling `token` ends it with
  // BackupException cancelled once the worker has removed what it wrote;
  // any other failure is logged under "export" and raised as
  // ExportWriteFailure, with the folder removed as well.
  QCoro::Task<std::filesystem::path> exportZip(CancelToken& token, std::function<void(double)> onProgress,
                                               ExportTexts texts, bool wikilinks);
  // "Vellumo-" + today's local date as yyyy-MM-dd + ".zip".
  std::string zipName() const;

 private:
  ExportPlaces places_;
  const Clock& clock_;
};

class CsvExportService {
 public:
  explicit CsvExportService(ExportPlaces places) : places_(std::move(places)) {}

  // Writes the collection's CSV to "tmp/export-<id>/<title>.csv" and gives
  // its path; a failure is logged under "export" and raised as
  // ExportWriteFailure.
  QCoro::Task<std::filesystem::path> exportCollection(std::string collectionUid, ExportTexts texts);

 private:
  ExportPlaces places_;
};

class MarkdownExportService {
 public:
  // Borrows `clock`, which must outlive the service.
  MarkdownExportService(ExportPlaces places, const Clock& clock) : places_(std::move(places)), clock_(clock) {}

  // Writes the body of `blocks` (the open document's, in document order) to
  // "tmp/export-<microseconds>/<title>.md" and gives its path: links to
  // other pages as wikilinks by title, attachments by their names. A
  // failure is logged under "export" and raised as ExportWriteFailure.
  QCoro::Task<std::filesystem::path> exportPage(std::vector<Block> blocks, Page page, std::string untitled);
  // The same with the page's stored blocks (its editor saved first).
  QCoro::Task<std::filesystem::path> exportPage(Page page, std::string untitled);

 private:
  QCoro::Task<std::filesystem::path> write(std::optional<std::vector<Block>> blocks, Page page, std::string untitled);

  ExportPlaces places_;
  const Clock& clock_;
};

// Moves a written export to the path the user chose (ExportDestination) on
// a worker, then removes `workFolder` when one is given. The file that was
// at `destination` survives a failure, which is raised unchanged.
// Removes a staging folder of an export with what it holds, on a worker.
QCoro::Task<void> removeExportFolder(std::filesystem::path folder);

QCoro::Task<void> moveExportInto(std::filesystem::path written, std::filesystem::path destination,
                                 std::filesystem::path workFolder, std::function<void(double)> onProgress = {});

}  // namespace vellumo
