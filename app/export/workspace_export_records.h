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
#include "export/export_target_cache.h"
#include "export/export_targets.h"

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
  // The pages of the export that the file links to or names (its blocks'
  // links, its relation links) and its own page, by uid, read with the
  // file so that its writing need not look them up.
  ExportTargets targets;
};

struct WorkspaceExportRecords {
  // Values and relation links of a table's entries are read in slices of
  // this many entries.
  static constexpr std::size_t kSlice = 500;

  // The live pages, in the order of their sort keys, then uids, into
  // `index`, which is then finished.
  static void livePages(SqlSession& session, ExportPageIndex& index);
  // Each attachment of an indexed page, by creation time, then uid.
  static void forEachAttachment(SqlSession& session, const ExportPageIndex& index,
                                const std::function<void(const Attachment&)>& each);
  // Fills `file.records` and `file.blocks` for `file.uid` and `file.table`
  // (`file.blocks` keeps its room and its blocks' storage).
  static void read(SqlSession& session, ExportFileRecords& file);
  // Fills `file.targets` through `targets` once the records are read
  // (`file.targets` keeps its storage).
  static void readTargets(ExportTargetCache& targets, ExportFileRecords& file);
  // read(), then readTargets().
  static void readWithTargets(ExportTargetCache& targets, SqlSession& session, ExportFileRecords& file);
};

}  // namespace vellumo
