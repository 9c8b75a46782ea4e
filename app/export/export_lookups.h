// ExportLookups: the indexes the texts of one export read: pages by uid,
// each page's export record and how many records bear a file name, the
// exported path of each attachment, and the options, values and relation
// links of collection entries.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "export/export_data.h"
#include "export/link_text_cache.h"

namespace vellumo {

class ExportLookups {
 public:
  // Borrows `data`, which must outlive this object and not change. Used
  // from one thread at a time (its look-ups keep a cache).
  ExportLookups(const ExportData& data, ExportTexts texts);
  ExportLookups(const ExportLookups&) = delete;
  ExportLookups& operator=(const ExportLookups&) = delete;

  const ExportData& data() const { return data_; }
  const ExportTexts& texts() const { return texts_; }

  // Records where the page's file lies; a page gets at most one record.
  void setRecord(const std::string& pageUid, ExportRecord record);
  // Records the attachment's exported file, as a path under the root.
  void setAttachmentPath(const std::string& attachmentUid, std::string path);

  const Page* page(const std::string& uid) const;
  // The pages whose collection is `collectionUid`, in the data's order.
  const std::vector<const Page*>& entriesOf(const std::string& collectionUid) const;
  const ExportRecord* record(const std::string& pageUid) const;
  // The number of records whose file name is `name` when both are compared
  // in lower case (full Unicode case folding of letters).
  int nameCount(const std::string& name) const;
  const std::string* attachmentPath(const std::string& attachmentUid) const;
  // The name of the first option of the property with that uid, or none.
  std::optional<std::string> optionName(const std::string& propertyUid, const std::string& optionUid) const;
  // The entry's stored value record for the property, or none.
  const PropertyValueRecord* valueRecord(const std::string& pageUid, const std::string& propertyUid) const;
  // The relation links from the entry through the property, by sort key
  // (links with equal keys in the order given).
  std::vector<RelationLink> relationLinks(const std::string& pageUid, const std::string& propertyUid) const;
  // A page's link in wikilink style, which reads the same from every
  // folder: made by `make` the first time a page is linked and kept until a
  // record changes, since a page is mentioned from many others. The text
  // given is valid until the next call.
  template <typename Make>
  std::string_view wikilinkText(const std::string& pageUid, Make&& make) const {
    if (const auto known = wikilinkTexts_.find(pageUid)) return *known;
    return wikilinkTexts_.add(pageUid, make());
  }
  // The title trimmed, or the untitled text when nothing is left.
  std::string titleOf(const Page& page) const;

  static std::string lowerCase(const std::string& text);

 private:
  const ExportData& data_;
  ExportTexts texts_;
  std::unordered_map<std::string, const Page*> pages_;
  std::unordered_map<std::string, std::vector<const Page*>> entries_;
  std::unordered_map<std::string, ExportRecord> records_;
  std::unordered_map<std::string, int> nameCounts_;
  mutable std::unordered_map<std::string, int> countsByName_;  // by the name as given
  mutable LinkTextCache wikilinkTexts_;  // by page uid
  std::unordered_map<std::string, std::string> attachmentPaths_;
};

}  // namespace vellumo
