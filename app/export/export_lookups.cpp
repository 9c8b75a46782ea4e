#include "export/export_lookups.h"

#include <algorithm>

#include "export/export_names.h"
#include "export/export_spaces.h"

namespace vellumo {

ExportLookups::ExportLookups(const ExportData& data, ExportTexts texts) : data_(data), texts_(std::move(texts)) {
  pages_.reserve(data.pages.size());
  for (const Page& page : data.pages) {
    pages_.emplace(page.uid, &page);
    if (page.collectionUid) entries_[*page.collectionUid].push_back(&page);
  }
}

void ExportLookups::setRecord(const std::string& pageUid, ExportRecord record) {
  // try_emplace leaves `record` as it is when the page has a record.
  const auto [it, added] = records_.try_emplace(pageUid, std::move(record));
  if (!added) {
    --nameCounts_[lowerCase(it->second.name)];
    it->second = std::move(record);
  }
  ++nameCounts_[lowerCase(it->second.name)];
  countsByName_.clear();
  wikilinkTexts_.clear();
}

void ExportLookups::setAttachmentPath(const std::string& attachmentUid, std::string path) {
  attachmentPaths_[attachmentUid] = std::move(path);
}

const Page* ExportLookups::page(const std::string& uid) const {
  const auto found = pages_.find(uid);
  return found == pages_.end() ? nullptr : found->second;
}

const std::vector<const Page*>& ExportLookups::entriesOf(const std::string& collectionUid) const {
  static const std::vector<const Page*> kNone;
  const auto found = entries_.find(collectionUid);
  return found == entries_.end() ? kNone : found->second;
}

const ExportRecord* ExportLookups::record(const std::string& pageUid) const {
  const auto found = records_.find(pageUid);
  return found == records_.end() ? nullptr : &found->second;
}

int ExportLookups::nameCount(const std::string& name) const {
  // Every link to a page asks for its name's count: the lower-casing is
  // done once per name.
  if (const auto known = countsByName_.find(name); known != countsByName_.end()) return known->second;
  const auto found = nameCounts_.find(lowerCase(name));
  const int count = found == nameCounts_.end() ? 0 : found->second;
  countsByName_.emplace(name, count);
  return count;
}

const std::string* ExportLookups::attachmentPath(const std::string& attachmentUid) const {
  const auto found = attachmentPaths_.find(attachmentUid);
  return found == attachmentPaths_.end() ? nullptr : &found->second;
}

std::optional<std::string> ExportLookups::optionName(const std::string& propertyUid,
                                                     const std::string& optionUid) const {
  const auto found = data_.optionsByProperty.find(propertyUid);
  if (found == data_.optionsByProperty.end()) return std::nullopt;
  for (const PropertyOption& option : found->second) {
    if (option.uid == optionUid) return option.name;
  }
  return std::nullopt;
}

const PropertyValueRecord* ExportLookups::valueRecord(const std::string& pageUid,
                                                      const std::string& propertyUid) const {
  const auto found = data_.valuesByPage.find(pageUid);
  if (found == data_.valuesByPage.end()) return nullptr;
  for (const PropertyValueRecord& value : found->second) {
    if (value.propertyUid == propertyUid) return &value;
  }
  return nullptr;
}

std::vector<RelationLink> ExportLookups::relationLinks(const std::string& pageUid,
                                                       const std::string& propertyUid) const {
  std::vector<RelationLink> links;
  const auto found = data_.relationLinksByPage.find(pageUid);
  if (found == data_.relationLinksByPage.end()) return links;
  for (const RelationLink& link : found->second) {
    if (link.propertyUid == propertyUid) links.push_back(link);
  }
  std::stable_sort(links.begin(), links.end(), RelationLink::compareBySortKey);
  return links;
}

std::string ExportLookups::titleOf(const Page& page) const {
  std::string title = ExportSpaces::trim(page.title);
  return title.empty() ? texts_.untitled : title;
}

std::string ExportLookups::lowerCase(const std::string& text) { return ExportNames::lowerCase(text); }

}  // namespace vellumo
