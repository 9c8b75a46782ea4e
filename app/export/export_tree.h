// ExportTree: where every file of a workspace export lies. Pages are named
// folder by folder (siblings by sort key, then uid), a page's subpages go
// into a folder named like its file, archived pages whose parent is not
// archived go into the archive folder at the root, a collection's
// templates into the templates folder beside its entries, and attachment
// files into "attachments/", one file per stored content.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "export/export_lookups.h"
#include "export/export_names.h"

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

// The attachment files of an export, named as the attachments come: each
// stored content once, under the name of the first attachment that has it
// (the contents and the attachments' paths are kept in the export's
// index).
class ExportAttachmentNamer {
 public:
  // Borrows `lookups`, whose pages must have their records.
  explicit ExportAttachmentNamer(ExportLookups& lookups) : lookups_(lookups) {}
  ExportAttachmentNamer(const ExportAttachmentNamer&) = delete;
  ExportAttachmentNamer& operator=(const ExportAttachmentNamer&) = delete;
  // Records the attachment's path when its page has a file, and gives the
  // entry of its content when that is new.
  std::optional<ExportEntry> add(const Attachment& attachment);

 private:
  ExportLookups& lookups_;
  ExportNameSet names_;  // of the attachments folder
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
  // The page and table entries in the order above, one at a time.
  static void forEachPageEntry(const ExportLookups& lookups, const std::function<void(ExportEntry&&)>& each);
  // How many entries forEachPageEntry gives.
  static std::size_t pageEntryCount(const ExportLookups& lookups);
  // "Vellumo/" + folder + "/" + name + extension (no folder part at the root).
  static std::string entryPath(const ExportRecord& record, const char* extension);
};

}  // namespace vellumo
