// ExportLookups: what the texts of one export read: every page of the
// export and the exported path of each attachment through the export's
// index (ExportPageIndex), the schema of the collections, and the
// full records of the pages at hand: the page being written, with its
// values and relation links, or a collection with its entries.
//
// Over ExportData the records at hand are all of it; the workspace export
// instead gives the records of each file before it writes that file, so
// that it never holds more than one file's records.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "export/export_data.h"
#include "export/export_page_index.h"

namespace vellumo {

class ExportLookups {
 public:
  using Entry = ExportPageIndex::Entry;
  // Borrows `data`, which must outlive this object and not change: its
  // pages are indexed, and it is the schema and the records at hand.
  ExportLookups(const ExportData& data, ExportTexts texts);
  // Over `index`, with the properties and options of `schema` (borrowed
  // like `data` above); no records are at hand until useRecords.
  ExportLookups(ExportPageIndex index, const ExportData& schema, ExportTexts texts);
  ExportLookups(const ExportLookups&) = delete;
  ExportLookups& operator=(const ExportLookups&) = delete;

  const ExportTexts& texts() const { return texts_; }
  const ExportPageIndex& index() const { return index_; }
  ExportPageIndex& index() { return index_; }
  // The records at hand (borrowed until the next useRecords).
  const ExportData& records() const { return *records_; }
  void useRecords(const ExportData& records);
  // The pages the file at hand links to, read with its records (borrowed
  // until the next call; none: every page is looked up in the index).
  void useTargets(const ExportTargets* targets) { targets_ = targets; }
  // A page of the export by uid: among the targets at hand, else from the
  // index; none when the export has no such page. Valid until the next
  // call (or useTargets).
  const Entry* target(const std::string& uid) const;

  // Records where the page's file lies (a page outside the index has
  // none).
  void setRecord(const std::string& pageUid, const ExportRecord& record);
  // Records the attachment's exported file, as a path under the root.
  void setAttachmentPath(const std::string& attachmentUid, std::string_view path);

  // A page among the records at hand.
  const Page* page(const std::string& uid) const;
  // The pages at hand whose collection is `collectionUid`, in their order.
  const std::vector<const Page*>& entriesOf(const std::string& collectionUid) const;
  std::optional<ExportRecord> record(const std::string& pageUid) const;
  // The record's path under the root without extension: folder/name, or
  // the name alone at the root.
  static std::string targetPath(const ExportRecord& record);
  // The same appended to `out`.
  static void appendTargetPath(std::string& out, const ExportRecord& record);
  // See ExportPageIndex::nameCount.
  int nameCount(const std::string& name) const { return index_.nameCount(name); }
  // The attachment's exported path.
  std::optional<std::string> attachmentPath(const std::string& attachmentUid) const;
  // The collection's properties in stored order.
  const std::vector<PropertyDef>& propertiesOf(const std::string& collectionUid) const;
  // The name of the first option of the property with that uid, or none.
  std::optional<std::string> optionName(const std::string& propertyUid, const std::string& optionUid) const;
  // The entry's stored value record for the property, or none.
  const PropertyValueRecord* valueRecord(const std::string& pageUid, const std::string& propertyUid) const;
  // The relation links from the entry through the property, by sort key
  // (links with equal keys in the order given).
  std::vector<RelationLink> relationLinks(const std::string& pageUid, const std::string& propertyUid) const;
  // The title trimmed, or the untitled text when nothing is left.
  std::string titleOf(const Page& page) const;
  const std::string& titleOf(const Entry& entry) const;

  static std::string lowerCase(const std::string& text);

 private:
  ExportLookups(ExportPageIndex index, const ExportData& schema, const ExportData& records, ExportTexts texts);

  ExportPageIndex index_;
  const ExportData& schema_;
  const ExportData* records_;
  const ExportTargets* targets_ = nullptr;
  mutable std::optional<Entry> lookedUp_;  // the last page target() read from the index
  ExportTexts texts_;
  std::unordered_map<std::string, const Page*> pages_;  // of the records at hand
  std::unordered_map<std::string, std::vector<const Page*>> entries_;
};

}  // namespace vellumo
