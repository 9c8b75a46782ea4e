// ExportTree: where every file of a workspace export lies. Pages are named
// folder by folder (siblings by sort key, then uid), a page's subpages go
// into a folder named like its file, archived pages whose parent is not
// archived go into the archive folder at the root, a collection's
// templates into the templates folder beside its entries, and attachment
// files into "attachments/", one file per stored content.
#pragma once

#include <string>
#include <vector>

#include "export/export_lookups.h"

namespace vellumo {

// One file of the export. Only the path is known before the export is
// written: a page's or a table's text is made when its turn comes, so the
// export never holds more than one page's text.
struct ExportEntry {
  enum class Kind { attachment, page, table };
  std::string path;        // beginning with "Vellumo/"
  Kind kind = Kind::page;
  std::string pageUid;     // the page of a page file, the collection of a table
  std::string sourceFile;  // an attachment's file name in the attachments folder
  friend bool operator==(const ExportEntry&, const ExportEntry&) = default;
};

struct ExportTree {
  static constexpr const char* kRoot = "Vellumo";
  static constexpr const char* kAttachmentsFolder = "attachments";

  // Records the file of every page that a chain of parents leads to from
  // the root or the archive folder (a page in a cycle of parents gets
  // none), then the path of every attachment of those pages, and gives the
  // entries: the attachments, then each page's Markdown file followed, for
  // a collection, by its CSV file, in the order of the export data.
  static std::vector<ExportEntry> build(ExportLookups& lookups);
  static void assignPaths(ExportLookups& lookups);
  static std::vector<ExportEntry> attachmentEntries(ExportLookups& lookups);
  // "Vellumo/" + folder + "/" + name + extension (no folder part at the root).
  static std::string entryPath(const ExportRecord& record, const char* extension);
};

}  // namespace vellumo
