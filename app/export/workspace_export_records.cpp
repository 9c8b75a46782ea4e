#include "export/workspace_export_records.h"

#include <algorithm>

#include "model/blocks/inline_run.h"
#include "store/collections/property_value_store.h"
#include "store/collections/relation_link_store.h"
#include "store/engine/db_time.h"
#include "store/engine/row_records.h"
#include "store/engine/sql_cursor.h"
#include "store/engine/sql_session.h"
#include "store/pages/collection_entries.h"
#include "store/pages/page_store.h"
#include "store/write/attachment_store.h"
#include "store/write/block_store.h"

namespace vellumo {
namespace {

constexpr const char* kLivePageFacts =
    "SELECT uid, parent_uid, kind, title, sort_key, is_template, collection_uid, archived_at FROM pages "
    "WHERE trashed_at IS NULL ORDER BY sort_key, uid";
constexpr const char* kAllAttachments = "SELECT * FROM attachments ORDER BY created_at, uid";
// The columns of a file's page that its writing reads; the page's stamps,
// its place among the pinned pages and its trash columns stay in the file.
constexpr const char* kFilePage =
    "SELECT uid, parent_uid, kind, collection_uid, title, icon, cover, sort_key, is_template, collection_config, "
    "created_at, updated_at, edited_at, archived_at, archive_root_uid, full_width FROM pages WHERE uid = ?";
enum FilePageColumn : int {
  kFilePageUid, kFilePageParent, kFilePageKind, kFilePageCollection, kFilePageTitle, kFilePageIcon, kFilePageCover,
  kFilePageSortKey, kFilePageTemplate, kFilePageConfig, kFilePageCreated, kFilePageUpdated, kFilePageEdited,
  kFilePageArchived, kFilePageArchiveRoot, kFilePageFullWidth,
};

// The page of a row of kFilePage read in place, when each column holds a
// value of its own kind (a text, an integer, or null where the column
// allows it), as every row the program wrote does; none for any other row.
std::optional<Page> usualFilePageOf(const SqlCursor& row) {
  bool usual = true;
  const auto text = [&](int column) {
    const std::optional<std::string_view> value = row.exactText(column);
    usual = usual && value.has_value();
    return std::string(value.value_or(std::string_view()));
  };
  const auto optionalText = [&](int column) -> std::optional<std::string> {
    if (row.isNull(column)) return std::nullopt;
    return text(column);
  };
  const auto integer = [&](int column) {
    const std::optional<std::int64_t> value = row.exactInteger(column);
    usual = usual && value.has_value();
    return value.value_or(0);
  };
  Page page;
  page.uid = text(kFilePageUid);
  page.parentUid = optionalText(kFilePageParent);
  page.kind = PageKinds::parse(text(kFilePageKind));
  page.collectionUid = optionalText(kFilePageCollection);
  page.title = text(kFilePageTitle);
  page.icon = optionalText(kFilePageIcon);
  page.cover = optionalText(kFilePageCover);
  page.sortKey = text(kFilePageSortKey);
  page.isTemplate = integer(kFilePageTemplate) != 0;
  page.collectionConfig = CollectionConfig::parse(optionalText(kFilePageConfig));
  page.createdAt = DbTime::fromMillis(integer(kFilePageCreated));
  page.updatedAt = DbTime::fromMillis(integer(kFilePageUpdated));
  page.editedAt = DbTime::fromMillis(integer(kFilePageEdited));
  if (!row.isNull(kFilePageArchived)) page.archivedAt = DbTime::fromMillis(integer(kFilePageArchived));
  page.archiveRootUid = optionalText(kFilePageArchiveRoot);
  page.fullWidth = integer(kFilePageFullWidth) != 0;
  if (!usual) return std::nullopt;
  return page;
}

// The page of a file, or none when it is gone; a row of another shape is
// read as the store reads it, with its conversions.
std::optional<Page> filePage(SqlSession& session, const std::string& uid) {
  std::optional<Page> page;
  bool found = false;
  session.scan(kFilePage, {uid}, [&](const SqlCursor& row) {
    found = true;
    page = usualFilePageOf(row);
  });
  if (found && !page) return PageStore::pageByUid(session, uid);
  return page;
}

// The values and relation links of `pages` into `records`.
void readEntryRecords(SqlSession& session, const std::vector<std::string>& pages, ExportData& records) {
  for (std::size_t at = 0; at < pages.size(); at += WorkspaceExportRecords::kSlice) {
    const std::vector<std::string> slice(
        pages.begin() + static_cast<std::ptrdiff_t>(at),
        pages.begin() + static_cast<std::ptrdiff_t>(std::min(pages.size(), at + WorkspaceExportRecords::kSlice)));
    for (PropertyValueRecord& value : PropertyValueStore::valuesOfPages(session, slice)) {
      records.valuesByPage[value.pageUid].push_back(std::move(value));
    }
    for (RelationLink& link : RelationLinkStore::relationLinksFrom(session, slice)) {
      records.relationLinksByPage[link.fromPageUid].push_back(std::move(link));
    }
  }
}

}  // namespace

void WorkspaceExportRecords::livePages(SqlSession& session, ExportPageIndex& index) {
  session.scan(kLivePageFacts, {}, [&index](const SqlCursor& row) {
    index.add({row.text(0), row.isNull(1) ? std::string_view() : row.text(1), row.text(3), row.text(4),
                 !row.isNull(7), PageKinds::parse(row.text(2)) == PageKind::collection,
                 row.integer(5) != 0 && !row.isNull(6)});
  });
  index.finish();
}

void WorkspaceExportRecords::forEachAttachment(SqlSession& session, const ExportPageIndex& index,
                                               const std::function<void(const Attachment&)>& each) {
  session.scan(kAllAttachments, {}, [&](const SqlCursor& row) {
    const Attachment attachment = Attachment::fromRow(AttachmentRow::map(row.row()));
    if (index.find(attachment.pageUid)) each(attachment);
  });
}

void WorkspaceExportRecords::read(SqlSession& session, ExportFileRecords& file) {
  file.records = {};
  std::optional<Page> page = filePage(session, file.uid);
  // The blocks a page file's list holds are filled again as its blocks
  // are read; every other file has none.
  if (!page || file.table) file.blocks.clear();
  if (!page) return;
  std::vector<std::string> entries;
  if (file.table) {
    file.records.pages.push_back(std::move(*page));
    for (Page& entry : CollectionEntries::entriesOf(session, file.uid)) {
      entries.push_back(entry.uid);
      file.records.pages.push_back(std::move(entry));
    }
  } else {
    if (page->collectionUid) entries.push_back(page->uid);
    file.records.pages.push_back(std::move(*page));
    BlockStore::readBlocksOfPage(session, file.uid, file.blocks);
  }
  readEntryRecords(session, entries, file.records);
}

void WorkspaceExportRecords::readTargets(ExportTargetCache& targets, ExportFileRecords& file) {
  file.targets.clear();
  // The uids are looked at where the records hold them; only the pages
  // that page-link blocks show are read out of their props.
  std::vector<std::string> linked;
  for (const Block& block : file.blocks) {
    if (std::optional<std::string> uid = block.linkedPageUid()) linked.push_back(std::move(*uid));
  }
  // The page's own entry gives the folder its file is written in.
  std::vector<std::string_view> uids{file.uid};
  uids.insert(uids.end(), linked.begin(), linked.end());
  for (const Block& block : file.blocks) {
    // The pages the text mentions, as RichText::pageLinkTargets gives them.
    for (const InlineRun& run : block.text.runs()) {
      if (const auto* mention = std::get_if<MentionRun>(&run)) uids.push_back(mention->pageUid);
    }
  }
  for (const auto& [page, links] : file.records.relationLinksByPage) {
    for (const RelationLink& link : links) uids.push_back(link.toPageUid);
  }
  // In the index's order, each once: the look-ups then read neighbouring
  // entries one after the other.
  std::sort(uids.begin(), uids.end());
  uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
  targets.findAll(uids, file.targets);
}

void WorkspaceExportRecords::readWithTargets(ExportTargetCache& targets, SqlSession& session,
                                             ExportFileRecords& file) {
  read(session, file);
  readTargets(targets, file);
}

}  // namespace vellumo
