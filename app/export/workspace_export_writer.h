// WorkspaceExportWriter: the whole workspace export on one worker: it reads
// the database through a reading connection of its own, inside one read
// transaction, so that the pages, their blocks and the attachments agree
// even while the user goes on writing, and it writes the zip page by page.
// Of the whole workspace it keeps in memory only the collections' schema:
// the index of the pages and attachments (uid, title, file name, folder:
// ExportPageIndex) lies in a database file beside the zip, and the zip's
// central directory goes to a file of its own until the end; each file's
// records (the page's row and blocks, an entry's values and links, a
// collection's entries) are read a few files ahead of the one being
// written (BlockPrefetch), or just before it where the process has one
// core. The memory it takes is that of the largest
// pages and a few fixed caches, not the workspace's text.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "export/export_data.h"

namespace vellumo {

struct WorkspaceExportJob {
  std::filesystem::path databaseFile;
  std::filesystem::path attachmentsFolder;
  // Created for the export; removed with everything in it on any failure.
  std::filesystem::path workFolder;
  std::string zipName;
  ExportTexts texts;
  bool wikilinks = true;
};

struct WorkspaceExportWriter {
  // Share of the progress that the reading of the pages and collections
  // takes; the zip takes the rest.
  static constexpr double kLoadShare = 0.3;

  // Writes the zip and gives its path. `isCancelled` is asked before each
  // page and while the zip is written; a yes ends the export with
  // BackupException cancelled.
  static std::filesystem::path write(const WorkspaceExportJob& job, const std::function<void(double)>& onProgress,
                                     const std::function<bool()>& isCancelled);
};

}  // namespace vellumo
