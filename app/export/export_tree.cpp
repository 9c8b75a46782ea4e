#include "export/export_tree.h"

#include <algorithm>
#include <unordered_map>

#include "export/export_names.h"
#include "export/file_names.h"

namespace vellumo {
namespace {

using Group = std::vector<const Page*>;

struct Naming {
  ExportLookups& lookups;
  const ExportTexts& texts;
  std::unordered_map<std::string, Group> children;  // parent uid to the pages that join it
  std::unordered_map<std::string, ExportNameSet> sets;  // folder path in lower case

  ExportNameSet& setOf(const std::string& folder) { return sets[ExportNames::lowerCase(folder)]; }
};

struct FolderJob {
  std::string folder;
  Group pages;
};

std::string joinedPath(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

// Names the pages of one folder and gives the folders of their subpages,
// in the order they are named.
std::vector<FolderJob> nameFolder(Naming& naming, const std::string& folder, Group pages) {
  const auto bySortKey = [](const Page* a, const Page* b) {
    const int keys = a->sortKey.compare(b->sortKey);
    return keys != 0 ? keys < 0 : a->uid < b->uid;
  };
  // The pages mostly come in this order already: a check is cheaper than
  // sorting them again.
  if (!std::is_sorted(pages.begin(), pages.end(), bySortKey)) std::sort(pages.begin(), pages.end(), bySortKey);
  std::vector<std::pair<const Page*, ExportRecord>> named;
  named.reserve(pages.size());
  // The folder's names and those of its templates folder, looked up once.
  ExportNameSet& names = naming.setOf(folder);
  const std::string templatesFolder = joinedPath(folder, naming.texts.templatesFolder);
  ExportNameSet* templateNames = nullptr;
  for (const Page* page : pages) {
    const bool collectionTemplate = page->isTemplate && page->collectionUid.has_value();
    if (collectionTemplate && templateNames == nullptr) templateNames = &naming.setOf(templatesFolder);
    const std::string& own = collectionTemplate ? templatesFolder : folder;
    ExportRecord record{
        ExportNames::unique(collectionTemplate ? *templateNames : names, ExportNames::pageFileName(*page, naming.texts.untitled)),
        own};
    naming.lookups.setRecord(page->uid, record);
    named.emplace_back(page, std::move(record));
  }
  std::vector<FolderJob> next;
  for (auto& [page, record] : named) {
    auto found = naming.children.find(page->uid);
    if (found == naming.children.end() || found->second.empty()) continue;
    next.push_back({joinedPath(record.folder, record.name), std::move(found->second)});
    naming.children.erase(found);
  }
  return next;
}

}  // namespace

std::string ExportTree::entryPath(const ExportRecord& record, const char* extension) {
  return std::string(kRoot) + "/" + joinedPath(record.folder, record.name) + extension;
}

void ExportTree::assignPaths(ExportLookups& lookups) {
  Naming naming{lookups, lookups.texts(), {}, {}};
  Group root;
  Group archive;
  for (const Page& page : lookups.data().pages) {
    const Page* parent = page.parentUid ? lookups.page(*page.parentUid) : nullptr;
    if (!page.isArchived() || (parent != nullptr && parent->isArchived())) {
      (parent == nullptr ? root : naming.children[parent->uid]).push_back(&page);
    } else {
      archive.push_back(&page);
    }
  }
  // A root page named like the attachments folder would share its folder
  // with the attachment files, where a subpage and a file could take the
  // same name; the folder's name is taken first.
  ExportNames::unique(naming.setOf(""), kAttachmentsFolder);

  // Depth first, as a recursion would go, without the recursion's depth.
  std::vector<FolderJob> jobs;
  if (!archive.empty()) jobs.push_back({lookups.texts().archiveFolder, std::move(archive)});
  jobs.push_back({"", std::move(root)});
  while (!jobs.empty()) {
    FolderJob job = std::move(jobs.back());
    jobs.pop_back();
    std::vector<FolderJob> next = nameFolder(naming, job.folder, std::move(job.pages));
    for (auto it = next.rbegin(); it != next.rend(); ++it) jobs.push_back(std::move(*it));
  }
}

std::vector<ExportEntry> ExportTree::attachmentEntries(ExportLookups& lookups) {
  std::vector<ExportEntry> entries;
  ExportNameSet names;
  std::unordered_map<std::string, std::string> pathsByKey;
  for (const Attachment& attachment : lookups.data().attachments) {
    if (lookups.record(attachment.pageUid) == nullptr) continue;
    const std::string key = attachment.ext.empty() ? attachment.sha256 : attachment.sha256 + "." + attachment.ext;
    auto [found, added] = pathsByKey.try_emplace(key);
    if (added) {
      const std::string extension = attachment.ext.empty() ? std::string() : "." + attachment.ext;
      std::string stem = attachment.originalName;
      if (!extension.empty() && stem.size() >= extension.size() &&
          ExportNames::lowerCase(stem.substr(stem.size() - extension.size())) == ExportNames::lowerCase(extension)) {
        stem.resize(stem.size() - extension.size());
      }
      const std::string name = ExportNames::unique(names, FileNames::safe(stem, attachment.sha256.substr(0, 12)), extension);
      found->second = std::string(kAttachmentsFolder) + "/" + name + extension;
      entries.push_back({std::string(kRoot) + "/" + found->second, ExportEntry::Kind::attachment, {}, key});
    }
    lookups.setAttachmentPath(attachment.uid, found->second);
  }
  return entries;
}

std::vector<ExportEntry> ExportTree::build(ExportLookups& lookups) {
  assignPaths(lookups);
  std::vector<ExportEntry> entries = attachmentEntries(lookups);
  for (const Page& page : lookups.data().pages) {
    const ExportRecord* record = lookups.record(page.uid);
    if (record == nullptr) continue;
    entries.push_back({entryPath(*record, ".md"), ExportEntry::Kind::page, page.uid, {}});
    if (page.kind == PageKind::collection) {
      entries.push_back({entryPath(*record, ".csv"), ExportEntry::Kind::table, page.uid, {}});
    }
  }
  return entries;
}

}  // namespace vellumo
