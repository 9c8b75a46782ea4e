#include "export/export_tree.h"

#include "export/file_names.h"

namespace vellumo {
namespace {

using Entry = ExportPageIndex::Entry;
using Position = ExportPageIndex::Position;

// The names a folder holds already. Most folders are named once, but a few
// share their path in lower case with one named before: the archive folder
// with the folder of a top page named like it, and a templates folder with
// that of a sibling page of its name whose subpages come later.
ExportNameSet takenNames(const ExportPageIndex& index, const std::string& folder) {
  ExportNameSet names;
  index.forEachNameIn(ExportNames::lowerCase(folder), [&names](const std::string& key) { names.add(key); });
  return names;
}

// Names the pages of `group` in `folder`, by sort key, then uid: only this
// folder's names are held meanwhile. Answers whether the group has pages.
bool nameFolder(ExportPageIndex& index, const ExportTexts& texts, const std::string& folder, Position group) {
  std::vector<Entry> pages;
  index.forEachInGroup(group, [&pages](const Entry& page) { pages.push_back(page); });
  if (pages.empty()) return false;
  ExportNameSet names = takenNames(index, folder);
  // A root page named like the attachments folder would share its folder
  // with the attachment files, where a subpage and a file could take the
  // same name; the folder's name is taken first.
  if (group == ExportPageIndex::kRootGroup) ExportNames::unique(names, ExportTree::kAttachmentsFolder);
  std::optional<std::string> templatesFolder;
  std::optional<ExportNameSet> templateNames;
  for (const Entry& page : pages) {
    if (page.collectionTemplate && !templatesFolder) {
      templatesFolder = ExportLookups::targetPath({texts.templatesFolder, folder});
      templateNames = takenNames(index, *templatesFolder);
    }
    ExportNameSet& set = page.collectionTemplate ? *templateNames : names;
    const std::string name = ExportNames::unique(set, ExportNames::pageFileName(page.title, texts.untitled));
    index.setRecord(page.at, {name, page.collectionTemplate ? *templatesFolder : folder});
  }
  return true;
}

// Names the pages of `group` in `folder`, then their subpages depth first,
// as a recursion would go, without the recursion's depth: each level
// keeps only the place of the page whose subpages come next.
void nameTree(ExportPageIndex& index, const ExportTexts& texts, const std::string& folder, Position group) {
  if (!nameFolder(index, texts, folder, group)) return;
  struct Level {
    Position group;
    std::int64_t after;  // the rank of the last page whose subpages were named
  };
  std::vector<Level> levels{{group, 0}};
  while (!levels.empty()) {
    const std::optional<Entry> page = index.nextParentInGroup(levels.back().group, levels.back().after);
    if (!page) {
      levels.pop_back();
      continue;
    }
    levels.back().after = page->rank;
    nameFolder(index, texts, ExportLookups::targetPath(*page->record), page->at);
    levels.push_back({page->at, 0});
  }
}

}  // namespace

std::string ExportTree::entryPath(const ExportRecord& record, const char* extension) {
  return std::string(kRoot) + "/" + ExportLookups::targetPath(record) + extension;
}

void ExportTree::assignPaths(ExportLookups& lookups) {
  ExportPageIndex& index = lookups.index();
  const ExportTexts& texts = lookups.texts();
  nameTree(index, texts, "", ExportPageIndex::kRootGroup);
  nameTree(index, texts, texts.archiveFolder, ExportPageIndex::kArchiveGroup);
}

std::optional<ExportEntry> ExportAttachmentNamer::add(const Attachment& attachment) {
  ExportPageIndex& index = lookups_.index();
  const std::optional<Entry> page = index.find(attachment.pageUid);
  if (!page || !page->record) return std::nullopt;
  const std::string key = attachment.ext.empty() ? attachment.sha256 : attachment.sha256 + "." + attachment.ext;
  std::optional<std::string> path = index.contentPath(key);
  std::optional<ExportEntry> entry;
  if (!path) {
    const std::string extension = attachment.ext.empty() ? std::string() : "." + attachment.ext;
    std::string stem = attachment.originalName;
    if (!extension.empty() && stem.size() >= extension.size() &&
        ExportNames::lowerCase(stem.substr(stem.size() - extension.size())) == ExportNames::lowerCase(extension)) {
      stem.resize(stem.size() - extension.size());
    }
    const std::string name = ExportNames::unique(names_, FileNames::safe(stem, attachment.sha256.substr(0, 12)), extension);
    path = std::string(ExportTree::kAttachmentsFolder) + "/" + name + extension;
    index.addContent(key, *path);
    entry = ExportEntry{std::string(ExportTree::kRoot) + "/" + *path, ExportEntry::Kind::attachment, {}, key};
  }
  lookups_.setAttachmentPath(attachment.uid, *path);
  return entry;
}

std::vector<ExportEntry> ExportTree::attachmentEntries(ExportLookups& lookups) {
  std::vector<ExportEntry> entries;
  ExportAttachmentNamer namer(lookups);
  for (const Attachment& attachment : lookups.records().attachments) {
    if (std::optional<ExportEntry> entry = namer.add(attachment)) entries.push_back(std::move(*entry));
  }
  return entries;
}

void ExportTree::forEachPageEntry(const ExportLookups& lookups, const std::function<void(ExportEntry&&)>& each) {
  const ExportPageIndex& index = lookups.index();
  for (std::optional<Entry> page = index.nextRecorded(0); page; page = index.nextRecorded(page->at)) {
    each({entryPath(*page->record, ".md"), ExportEntry::Kind::page, page->uid, {}});
    if (page->collection) each({entryPath(*page->record, ".csv"), ExportEntry::Kind::table, page->uid, {}});
  }
}

std::size_t ExportTree::pageEntryCount(const ExportLookups& lookups) { return lookups.index().fileCount(); }

std::vector<ExportEntry> ExportTree::build(ExportLookups& lookups) {
  assignPaths(lookups);
  std::vector<ExportEntry> entries = attachmentEntries(lookups);
  forEachPageEntry(lookups, [&entries](ExportEntry&& entry) { entries.push_back(std::move(entry)); });
  return entries;
}

}  // namespace vellumo
