// WorkspaceExportRecords: what the workspace export reads from the store,
// a little at a time: the live pages (archived pages and templates
// included, trashed ones not) row by row into the export's page index, the
// attachments of those pages one by one, and the records of each file when
// its turn comes. Runs on the thread of the session given.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/blocks/block.h"
#include "export/export_data.h"
#include "export/export_page_index.h"

namespace vellumo {

class SqlSession;

// The records one file of the workspace export is written from.
struct ExportFileRecords {
  std::string uid;     // the page of a page file, the collection of a table
  bool table = false;  // a collection's CSV rather than a page's Markdown
  // A page file: the page, and for a collection entry its values and
  // relation links. A table: the collection, its entries that are neither
  // templates nor archived, their values and relation links.
  ExportData records;
  std::vector<Block> blocks;  // a page file's blocks in page order
};

struct WorkspaceExportRecords {
  // Values and relation links of a table's entries are read in slices of
  // this many entries.
  static constexpr std::size_t kSlice = 500;

  // The live pages in the order of their sort keys, then uids.
  static ExportPageIndex livePages(SqlSession& session);
  // Each attachment of an indexed page, by creation time, then uid.
  static void forEachAttachment(SqlSession& session, const ExportPageIndex& index,
                                const std::function<void(const Attachment&)>& each);
  // Fills `file.records` and `file.blocks` for `file.uid` and `file.table`
  // (`file.blocks` keeps its room).
  static void read(SqlSession& session, ExportFileRecords& file);
};

}  // namespace vellumo
