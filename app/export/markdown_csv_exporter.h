// MarkdownCsvExporter: the texts of a Markdown and CSV export: the file of
// a page (front matter and body) and the CSV table of a collection, with
// the cell text of every property type.
//
// The exporter reads the export data through its lookups; build() assigns
// each page its export record and each attachment its path there before
// page files are asked for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/collections/property_def.h"
#include "export/export_lookups.h"
#include "export/export_tree.h"

namespace vellumo {

class MarkdownCsvExporter {
 public:
  // Borrows `data`, which must outlive the exporter and not change.
  // `wikilinks` chooses the link style of the page bodies.
  MarkdownCsvExporter(const ExportData& data, ExportTexts texts, bool wikilinks);
  // Over the pages of `index`, with the properties and options of `schema`
  // (borrowed likewise); the records of each file are given through
  // lookups().useRecords before its text is asked for.
  MarkdownCsvExporter(ExportPageIndex index, const ExportData& schema, ExportTexts texts, bool wikilinks);

  ExportLookups& lookups() { return lookups_; }
  const ExportLookups& lookups() const { return lookups_; }

  // The CSV of the collection with this uid, which must be among the pages
  // of `data`.
  static std::string csvOf(const ExportData& data, ExportTexts texts, const std::string& collectionUid);

  // Names every file of the workspace export and gives the entries
  // (ExportTree::build).
  std::vector<ExportEntry> build() { return ExportTree::build(lookups_); }
  // The text of a page or table entry from the records at hand; a page's
  // blocks are `blocks`, in page order.
  std::string content(const ExportEntry& entry, const std::vector<Block>& blocks) const;
  // The same with the page's blocks from the export data.
  std::string content(const ExportEntry& entry) const;

  // The text of the page's file in `folder`: its front matter, then, when
  // the body is not empty, a blank line and the body.
  std::string pageFile(const Page& page, const std::string& folder, const std::vector<Block>& blocks) const;
  // The same with the page's blocks from the export data.
  std::string pageFile(const Page& page, const std::string& folder) const;
  // The collection's table: the title column and every property as
  // columns, one row per entry that is neither a template nor archived,
  // by sort key, then uid.
  std::string csvTable(const Page& collection) const;
  // The cell text of the entry's value of the property.
  std::string cell(const Page& entry, const PropertyDef& property) const;
  // The titles of the entry's relation targets through the property that
  // are pages of the export, by link order.
  std::vector<std::string> relationTitles(const Page& entry, const PropertyDef& property) const;
  std::optional<std::string> optionName(const std::string& propertyUid, const std::string& optionUid) const {
    return lookups_.optionName(propertyUid, optionUid);
  }

 private:
  const std::vector<Block>& blocksOf(const std::string& pageUid) const;

  ExportLookups lookups_;
  bool wikilinks_;
};

}  // namespace vellumo
