// The records an export reads, gathered from the store before it starts,
// and the localized texts it writes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/collections/property_def.h"
#include "model/properties/property_option.h"
#include "model/collections/relation_link.h"
#include "model/blocks/block.h"
#include "store/collections/property_value_record.h"
#include "store/pages/page.h"
#include "store/write/attachment_store.h"

namespace vellumo {

struct ExportData {
  std::vector<Page> pages;  // by sort key, then uid
  std::map<std::string, std::vector<Block>> blocksByPage;  // page uid to its blocks in page order
  std::map<std::string, std::vector<PropertyDef>> propertiesByCollection;  // in stored order
  std::map<std::string, std::vector<PropertyOption>> optionsByProperty;
  std::map<std::string, std::vector<PropertyValueRecord>> valuesByPage;
  std::map<std::string, std::vector<RelationLink>> relationLinksByPage;  // links starting at the page
  std::vector<Attachment> attachments;  // by creation time, then uid
};

// The four texts an export needs in the user's language.
struct ExportTexts {
  std::string untitled;        // the title of a page whose title is blank
  std::string titleColumn;     // a collection's first CSV column when it names none
  std::string archiveFolder;   // the folder of archived pages
  std::string templatesFolder; // the folder of a collection's templates
};

// Where a page's file lies in an export: its file name without extension
// and its folder, both relative to the export's root (the root folder is
// the empty text).
struct ExportRecord {
  std::string name;
  std::string folder;
  friend bool operator==(const ExportRecord&, const ExportRecord&) = default;
};

}  // namespace vellumo
