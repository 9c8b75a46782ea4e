/*
 * Answers the questions an export asks about pages, schema and values while it writes. Three
 * sources stand behind it: the page index, which also takes the file records and attachment paths
 * as they are set; the schema, for properties and options; and the current records, for full
 * pages, values and relation links. useRecords() exchanges the last of these and leaves the other
 * two alone. Lookups of something unknown answer with null, none or an empty list and do not
 * raise.
 */
#include "export/export_lookups.h"

#include "export/export_targets.h"

#include <algorithm>

#include "export/export_names.h"
#include "export/export_spaces.h"

namespace vellumo {
namespace {

// A page counts as a template here only when it also belongs to a collection. finish() follows the
// last add().
ExportPageIndex indexOf(const std::vector<Page>& pages) {
  ExportPageIndex index;
  for (const Page& page : pages) {
    index.add({page.uid, page.parentUid ? std::string_view(*page.parentUid) : std::string_view(), page.title,
                 page.sortKey, page.isArchived(), page.isCollection(), page.isTemplate && page.collectionUid.has_value()});
  }
  index.finish();
  return index;
}

}  // namespace

// Here the one `data` serves as schema and as records, and the index is made from its pages.
ExportLookups::ExportLookups(const ExportData& data, ExportTexts texts)
    : ExportLookups(indexOf(data.pages), data, data, std::move(texts)) {}

ExportLookups::ExportLookups(ExportPageIndex index, const ExportData& schema, ExportTexts texts)
    : ExportLookups(std::move(index), schema, schema, std::move(texts)) {}

ExportLookups::ExportLookups(ExportPageIndex index, const ExportData& schema, const ExportData& records, ExportTexts texts)
    : index_(std::move(index)), schema_(schema), records_(&records), texts_(std::move(texts)) {
  useRecords(records);
}

// The maps keep pointers into records.pages, so the records must outlive their use here, and after
// a change to that list this must be called again. Both maps are emptied first, since their old
// pointers belong to the earlier records. Entries of a collection keep the order of the page list.
void ExportLookups::useRecords(const ExportData& records) {
  records_ = &records;
  pages_.clear();
  entries_.clear();
  pages_.reserve(records.pages.size());
  for (const Page& page : records.pages) {
    pages_.emplace(page.uid, &page);
    if (page.collectionUid) entries_[*page.collectionUid].push_back(&page);
  }
}

// Targets set beforehand are asked first, and the index only for a uid they lack. An answer from
// the index lies in lookedUp_, so the pointer holds only until the next call that gets this far;
// for the same reason one object must not be asked from two threads at once.
const ExportLookups::Entry* ExportLookups::target(const std::string& uid) const {
  if (targets_ != nullptr) {
    if (const Entry* found = targets_->find(uid)) return found;
  }
  lookedUp_ = index_.find(uid);
  return lookedUp_ ? &*lookedUp_ : nullptr;
}

// A uid the index does not hold is passed over without an error.
void ExportLookups::setRecord(const std::string& pageUid, const ExportRecord& record) {
  if (const std::optional<ExportPageIndex::Position> at = index_.positionOf(pageUid)) index_.setRecord(*at, record);
}

void ExportLookups::setAttachmentPath(const std::string& attachmentUid, std::string_view path) {
  index_.setAttachmentPath(attachmentUid, path);
}

const Page* ExportLookups::page(const std::string& uid) const {
  const auto found = pages_.find(uid);
  return found == pages_.end() ? nullptr : found->second;
}

// The empty list is static so that the reference returned stays valid for a collection without
// entries.
const std::vector<const Page*>& ExportLookups::entriesOf(const std::string& collectionUid) const {
  static const std::vector<const Page*> kNone;
  const auto found = entries_.find(collectionUid);
  return found == entries_.end() ? kNone : found->second;
}

// None stands for two cases: the page is not in the index, or it has no file record.
std::optional<ExportRecord> ExportLookups::record(const std::string& pageUid) const {
  std::optional<Entry> found = index_.find(pageUid);
  if (!found) return std::nullopt;
  return std::move(found->record);
}

std::string ExportLookups::targetPath(const ExportRecord& record) {
  std::string path;
  appendTargetPath(path, record);
  return path;
}

// Folder "Work" and name "Plan" give "Work/Plan"; in the root it is "Plan", with no slash before
// it.
void ExportLookups::appendTargetPath(std::string& out, const ExportRecord& record) {
  if (!record.folder.empty()) {
    out += record.folder;
    out += '/';
  }
  out += record.name;
}

std::optional<std::string> ExportLookups::attachmentPath(const std::string& attachmentUid) const {
  return index_.attachmentPath(attachmentUid);
}

const std::vector<PropertyDef>& ExportLookups::propertiesOf(const std::string& collectionUid) const {
  static const std::vector<PropertyDef> kNone;
  const auto found = schema_.propertiesByCollection.find(collectionUid);
  return found == schema_.propertiesByCollection.end() ? kNone : found->second;
}

std::optional<std::string> ExportLookups::optionName(const std::string& propertyUid,
                                                     const std::string& optionUid) const {
  const auto found = schema_.optionsByProperty.find(propertyUid);
  if (found == schema_.optionsByProperty.end()) return std::nullopt;
  for (const PropertyOption& option : found->second) {
    if (option.uid == optionUid) return option.name;
  }
  return std::nullopt;
}

// The first value stored for the property is the answer. The pointer leads into the current
// records and ends with them.
const PropertyValueRecord* ExportLookups::valueRecord(const std::string& pageUid,
                                                      const std::string& propertyUid) const {
  const auto found = records_->valuesByPage.find(pageUid);
  if (found == records_->valuesByPage.end()) return nullptr;
  for (const PropertyValueRecord& value : found->second) {
    if (value.propertyUid == propertyUid) return &value;
  }
  return nullptr;
}

// The links are copied, so sorting leaves the records as they were; links with equal sort keys
// keep their stored order.
std::vector<RelationLink> ExportLookups::relationLinks(const std::string& pageUid,
                                                       const std::string& propertyUid) const {
  std::vector<RelationLink> links;
  const auto found = records_->relationLinksByPage.find(pageUid);
  if (found == records_->relationLinksByPage.end()) return links;
  for (const RelationLink& link : found->second) {
    if (link.propertyUid == propertyUid) links.push_back(link);
  }
  std::stable_sort(links.begin(), links.end(), RelationLink::compareBySortKey);
  return links;
}

// The title is trimmed first, so one of spaces alone also reads as the untitled text.
std::string ExportLookups::titleOf(const Page& page) const {
  std::string title = ExportSpaces::trim(page.title);
  return title.empty() ? texts_.untitled : title;
}

// Unlike the form for a Page, this does not trim; it returns a reference into the entry or texts_,
// so the entry must outlive its use.
const std::string& ExportLookups::titleOf(const Entry& entry) const {
  return entry.title.empty() ? texts_.untitled : entry.title;
}

std::string ExportLookups::lowerCase(const std::string& text) { return ExportNames::lowerCase(text); }

}  // namespace vellumo
