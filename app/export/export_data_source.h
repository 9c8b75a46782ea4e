// ExportDataSource: what an export reads from the store: the live pages
// (archived pages and templates included, trashed ones not), the schema,
// options, values and relation links of their collections, and the
// attachments of the live pages, all held at once (the export of one
// collection reads through it). Page blocks are not gathered. The
// workspace export reads the store a file at a time instead
// (WorkspaceExportRecords) and takes only the schema from here.
//
// Runs on the thread of the session given (the database worker, or an
// export worker's own reading connection).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "export/export_data.h"

namespace vellumo {

class SqlSession;

struct ExportLoadOptions {
  // Only this collection, its entries and the pages its entries' relation
  // links lead to; no attachments.
  std::optional<std::string> collectionUid;
  // Gets fractions from 0 to 1 as the reading goes.
  std::function<void(double)> onProgress;
  // Asked between the steps; a yes ends the load with BackupException
  // cancelled.
  std::function<bool()> isCancelled;
};

struct ExportDataSource {
  // Entries' values and links are read in slices of this many pages.
  static constexpr std::size_t kSlice = 500;

  static ExportData load(SqlSession& session, const ExportLoadOptions& options = {});
  // The properties of these collections and their options into `into`.
  static void loadSchema(SqlSession& session, const std::vector<std::string>& collectionUids,
                         const ExportLoadOptions& options, ExportData& into);
};

}  // namespace vellumo
