#include "export/export_tree.h"

#include <algorithm>

#include "export/file_names.h"

namespace vellumo {
namespace {

using Position = ExportPageIndex::Position;
using Group = std::vector<Position>;

struct FolderJob {
  ExportFolders::Id folder;
  Group pages;
};

// The names of one export's folders while they are given. A folder's
// names are dropped once its pages are named, but for the folders another
// folder may share when compared in lower case: the archive folder, with a
// top page named like it, and a templates folder, with a sibling page of
// its name whose subpages come later.
struct Naming {
  ExportLookups& lookups;
  ExportPageIndex& index;
  const ExportTexts& texts;
  std::vector<Position> firstChild;
  std::vector<Position> nextSibling;
  std::unordered_map<std::string, ExportNameSet> sets;  // by folder path in lower case
  std::string archiveKey;

  std::string keyOf(ExportFolders::Id folder) const { return ExportNames::lowerCase(index.folders().path(folder)); }
  ExportNameSet& setOf(const std::string& key) { return sets[key]; }
};

// Names the pages of one folder and gives the folders of their subpages,
// in the order they are named.
std::vector<FolderJob> nameFolder(Naming& naming, ExportFolders::Id folder, Group pages) {
  ExportPageIndex& index = naming.index;
  const auto bySortKey = [&index](Position a, Position b) { return index.rank(a) < index.rank(b); };
  // The pages mostly come in this order already: a check is cheaper than
  // sorting them again.
  if (!std::is_sorted(pages.begin(), pages.end(), bySortKey)) std::sort(pages.begin(), pages.end(), bySortKey);
  // The folder's names and those of its templates folder, looked up once.
  const std::string key = naming.keyOf(folder);
  ExportNameSet& names = naming.setOf(key);
  std::optional<ExportFolders::Id> templatesFolder;
  ExportNameSet* templateNames = nullptr;
  for (const Position page : pages) {
    const bool collectionTemplate = index.collectionTemplate(page);
    if (collectionTemplate && templateNames == nullptr) {
      templatesFolder = index.folders().child(folder, naming.texts.templatesFolder);
      templateNames = &naming.setOf(naming.keyOf(*templatesFolder));
    }
    const std::string name = ExportNames::unique(collectionTemplate ? *templateNames : names,
                                                 ExportNames::pageFileName(index.title(page), naming.texts.untitled));
    index.setRecord(page, name, collectionTemplate ? *templatesFolder : folder);
  }
  if (key != naming.archiveKey) naming.sets.erase(key);
  std::vector<FolderJob> next;
  for (const Position page : pages) {
    if (naming.firstChild[page] == ExportPageIndex::kNone) continue;
    Group children;
    for (Position child = naming.firstChild[page]; child != ExportPageIndex::kNone; child = naming.nextSibling[child]) {
      children.push_back(child);
    }
    next.push_back({index.folders().child(index.folder(page), index.name(page)), std::move(children)});
  }
  return next;
}

}  // namespace

std::string ExportTree::entryPath(const ExportRecord& record, const char* extension) {
  return std::string(kRoot) + "/" + (record.folder.empty() ? record.name : record.folder + "/" + record.name) + extension;
}

std::string ExportTree::entryPath(const ExportLookups& lookups, Position at, const char* extension) {
  return std::string(kRoot) + "/" + lookups.targetPath(at) + extension;
}

void ExportTree::assignPaths(ExportLookups& lookups) {
  ExportPageIndex& index = lookups.index();
  const std::size_t count = index.size();
  Naming naming{lookups, index, lookups.texts(), std::vector<Position>(count, ExportPageIndex::kNone),
                std::vector<Position>(count, ExportPageIndex::kNone), {}, {}};
  Group root;
  Group archive;
  // Children are chained in reverse, then read from the first: each
  // parent's list keeps the order of the index.
  for (Position page = static_cast<Position>(count); page-- > 0;) {
    const Position parent = index.parent(page);
    if (!index.archived(page) || (parent != ExportPageIndex::kNone && index.archived(parent))) {
      if (parent == ExportPageIndex::kNone) {
        root.push_back(page);
      } else {
        naming.nextSibling[page] = naming.firstChild[parent];
        naming.firstChild[parent] = page;
      }
    } else {
      archive.push_back(page);
    }
  }
  std::reverse(root.begin(), root.end());
  std::reverse(archive.begin(), archive.end());
  // A root page named like the attachments folder would share its folder
  // with the attachment files, where a subpage and a file could take the
  // same name; the folder's name is taken first.
  ExportNames::unique(naming.setOf(""), kAttachmentsFolder);

  // Depth first, as a recursion would go, without the recursion's depth.
  std::vector<FolderJob> jobs;
  if (!archive.empty()) {
    const ExportFolders::Id folder = index.folders().child(ExportFolders::kRoot, lookups.texts().archiveFolder);
    naming.archiveKey = naming.keyOf(folder);
    jobs.push_back({folder, std::move(archive)});
  }
  jobs.push_back({ExportFolders::kRoot, std::move(root)});
  while (!jobs.empty()) {
    FolderJob job = std::move(jobs.back());
    jobs.pop_back();
    std::vector<FolderJob> next = nameFolder(naming, job.folder, std::move(job.pages));
    for (auto it = next.rbegin(); it != next.rend(); ++it) jobs.push_back(std::move(*it));
  }
  index.countNames();
  index.shrinkToFit();
}

std::optional<ExportEntry> ExportAttachmentNamer::add(const Attachment& attachment) {
  const ExportPageIndex& index = lookups_.index();
  const Position page = index.find(attachment.pageUid);
  if (page == ExportPageIndex::kNone || !index.hasRecord(page)) return std::nullopt;
  const std::string key = attachment.ext.empty() ? attachment.sha256 : attachment.sha256 + "." + attachment.ext;
  auto [found, added] = pathsByKey_.try_emplace(key);
  std::optional<ExportEntry> entry;
  if (added) {
    const std::string extension = attachment.ext.empty() ? std::string() : "." + attachment.ext;
    std::string stem = attachment.originalName;
    if (!extension.empty() && stem.size() >= extension.size() &&
        ExportNames::lowerCase(stem.substr(stem.size() - extension.size())) == ExportNames::lowerCase(extension)) {
      stem.resize(stem.size() - extension.size());
    }
    const std::string name = ExportNames::unique(names_, FileNames::safe(stem, attachment.sha256.substr(0, 12)), extension);
    found->second = std::string(ExportTree::kAttachmentsFolder) + "/" + name + extension;
    entry = ExportEntry{std::string(ExportTree::kRoot) + "/" + found->second, ExportEntry::Kind::attachment, {}, key};
  }
  lookups_.setAttachmentPath(attachment.uid, found->second);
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
  for (Position page = 0; page < index.size(); ++page) {
    if (!index.hasRecord(page)) continue;
    const std::string uid(index.uid(page));
    each({entryPath(lookups, page, ".md"), ExportEntry::Kind::page, uid, {}});
    if (index.collection(page)) each({entryPath(lookups, page, ".csv"), ExportEntry::Kind::table, uid, {}});
  }
}

std::size_t ExportTree::pageEntryCount(const ExportLookups& lookups) {
  const ExportPageIndex& index = lookups.index();
  std::size_t count = 0;
  for (Position page = 0; page < index.size(); ++page) {
    if (index.hasRecord(page)) count += index.collection(page) ? 2 : 1;
  }
  return count;
}

std::vector<ExportEntry> ExportTree::build(ExportLookups& lookups) {
  assignPaths(lookups);
  std::vector<ExportEntry> entries = attachmentEntries(lookups);
  forEachPageEntry(lookups, [&entries](ExportEntry&& entry) { entries.push_back(std::move(entry)); });
  return entries;
}

}  // namespace vellumo
