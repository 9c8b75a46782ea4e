#include "export/workspace_export_records.h"

#include <algorithm>

#include "model/blocks/rich_text.h"
#include "store/collections/property_value_store.h"
#include "store/collections/relation_link_store.h"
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
  file.blocks.clear();
  std::optional<Page> page = PageStore::pageByUid(session, file.uid);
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
  // The page's own entry gives the folder its file is written in.
  std::vector<std::string> uids{file.uid};
  for (const Block& block : file.blocks) {
    for (std::string& uid : RichText::pageLinkTargets(block.text)) uids.push_back(std::move(uid));
    if (std::optional<std::string> uid = block.linkedPageUid()) uids.push_back(std::move(*uid));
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
