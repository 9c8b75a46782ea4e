/*
 * Converts attachments to and from their table rows, and inserts, reads and deletes those rows on
 * the caller's session. Inserting goes from Attachment through a companion to checked columns and
 * bound values; reading goes back through AttachmentRow. Both changing methods finish by telling
 * the store context, through enqueue or tombstone, which uids changed.
 */
#include "store/write/attachment_store.h"

#include "store/engine/db_time.h"
#include "store/write/insert_validation.h"
#include "store/engine/schema.h"
#include "store/engine/sql_session.h"
#include "store/write/store_context.h"

namespace vellumo {
namespace {

constexpr const char* kInsert =
    "INSERT INTO attachments (uid, page_uid, block_uid, sha256, ext, original_name, mime, size, width, height, "
    "created_at, hlc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Must list the same names in the same order as kInsert, because values are bound by position: the
// third name fills the third placeholder.
constexpr const char* kInsertColumns[] = {"uid",  "page_uid", "block_uid", "sha256", "ext",        "original_name",
                                          "mime", "size",     "width",     "height", "created_at", "hlc"};
constexpr const char* kByUid = "SELECT * FROM attachments WHERE uid = ?";
constexpr const char* kOfPage = "SELECT * FROM attachments WHERE page_uid = ? ORDER BY created_at, uid";
// One condition for the read and the delete, so both see the same rows.
#define VELLUMO_ORPHAN_CONDITION                                                                             \
  "(block_uid IS NOT NULL AND NOT EXISTS (SELECT 1 FROM blocks b WHERE b.uid = attachments.block_uid)) OR " \
  "(block_uid IS NULL AND NOT EXISTS (SELECT 1 FROM pages p WHERE p.uid = attachments.page_uid AND "        \
  "p.cover = 'att:' || attachments.uid)) OR "                                                               \
  "NOT EXISTS (SELECT 1 FROM pages p WHERE p.uid = attachments.page_uid)"
// A row with a null block_uid counts as a cover: uid "a1" survives only while its own page's cover
// is exactly "att:a1". A row with a block_uid needs both that block and its page to exist.
constexpr const char* kOrphanUids = "SELECT uid FROM attachments WHERE " VELLUMO_ORPHAN_CONDITION;
constexpr const char* kDeleteOrphans = "DELETE FROM attachments WHERE " VELLUMO_ORPHAN_CONDITION;
#undef VELLUMO_ORPHAN_CONDITION

std::vector<Attachment> readAll(const SqlRows& rows) {
  std::vector<Attachment> attachments;
  attachments.reserve(rows.size());
  for (const SqlRow& row : rows) attachments.push_back(Attachment::fromRow(AttachmentRow::map(row)));
  return attachments;
}

}  // namespace

AttachmentsCompanion Attachment::toCompanion() const {
  AttachmentsCompanion c;
  c.uid = uid;
  c.pageUid = pageUid;
  c.blockUid = blockUid;
  c.sha256 = sha256;
  c.ext = ext;
  c.originalName = originalName;
  c.mime = mime;
  c.size = size;
  c.width = width;
  c.height = height;
  c.createdAt = DbTime::toMillis(createdAt);
  c.hlc = hlc;
  return c;
}

Attachment Attachment::fromRow(const AttachmentRow& row) {
  // Filled by position, so the order must follow the fields of Attachment; swapping width and
  // height would still compile.
  return {row.uid,  row.pageUid, row.blockUid, row.sha256, row.ext,
          row.originalName, row.mime, row.size, row.width, row.height,
          DbTime::fromMillis(row.createdAt), row.hlc};
}

void AttachmentStore::insert(SqlSession& session, const Attachment& attachment) const {
  const AttachmentsCompanion row = attachment.toCompanion();
  const ColumnMap columns = row.toColumns();
  // Checked before binding, so a rejected row never reaches the statement. The row's text is
  // passed as a function and need not be built beforehand.
  InsertValidation::check(Schema::attachments(), columns, true, [&row] { return row.toString(); });
  SqlArgs args;
  for (const char* name : kInsertColumns) args.push_back(*findColumn(columns, name));
  session.execute(kInsert, args);
  context_.enqueue(session, kEntity, {attachment.uid});
}

std::optional<Attachment> AttachmentStore::byUid(SqlSession& session, const std::string& uid) {
  std::vector<Attachment> found = readAll(session.select(kByUid, {uid}));
  if (found.empty()) return std::nullopt;
  return found.front();
}

std::vector<Attachment> AttachmentStore::attachmentsOfPage(SqlSession& session, const std::string& pageUid) {
  return readAll(session.select(kOfPage, {pageUid}));
}

int AttachmentStore::deleteOrphans(SqlSession& session) const {
  std::vector<std::string> uids;
  // The uids are collected before the delete, since afterwards the condition could no longer find
  // these rows to tombstone.
  for (const SqlRow& row : session.select(kOrphanUids)) uids.push_back(row.text("uid"));
  const std::int64_t before = session.totalChanges();
  session.execute(kDeleteOrphans);
  // The session's counter is cumulative, so the difference is taken: 120 before and 123 after
  // means 3 rows.
  const int deleted = static_cast<int>(session.totalChanges() - before);
  context_.tombstone(session, kEntity, uids);
  return deleted;
}

}  // namespace vellumo
