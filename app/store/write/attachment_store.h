// AttachmentStore: the rows that tie a stored file to a page cover or to the
// image or file block that shows it.
//
// Runs on the database worker inside the caller's unit of work (the session
// passed in); it opens no transaction of its own, so a read, delete and
// tombstone sequence is atomic with the rest of the caller's write.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/engine/companions.h"
#include "store/engine/row_records.h"

namespace vellumo {

class SqlSession;
class StoreContext;

struct Attachment {
  using Time = std::chrono::sys_time<std::chrono::milliseconds>;

  std::string uid;
  std::string pageUid;
  std::optional<std::string> blockUid;  // none for a page cover
  std::string sha256;                   // 64 lower-case hex digits
  std::string ext;                      // without the dot; may be empty
  std::string originalName;
  std::string mime;
  std::int64_t size = 0;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  Time createdAt{};
  std::string hlc;

  // Every column but blob_id, which only the sync engine sets.
  AttachmentsCompanion toCompanion() const;
  static Attachment fromRow(const AttachmentRow& row);
  friend bool operator==(const Attachment&, const Attachment&) = default;
};

class AttachmentStore {
 public:
  static constexpr const char* kEntity = "attachment";

  // Borrows `context`, which must outlive this object.
  explicit AttachmentStore(const StoreContext& context) : context_(context) {}
  AttachmentStore(const AttachmentStore&) = delete;
  AttachmentStore& operator=(const AttachmentStore&) = delete;

  // Inserts the row (an existing uid fails the write), then reports it. The
  // caller has stamped hlc and createdAt.
  void insert(SqlSession& session, const Attachment& attachment) const;
  static std::optional<Attachment> byUid(SqlSession& session, const std::string& uid);
  // By created_at, then uid.
  static std::vector<Attachment> attachmentsOfPage(SqlSession& session, const std::string& pageUid);
  // Deletes and tombstones the rows nothing refers to any more: a block
  // attachment whose block is gone, a cover its page no longer shows, any
  // attachment of a missing page. Answers the number of rows deleted. The
  // files themselves stay; the attachments folder's own clean-up removes them.
  int deleteOrphans(SqlSession& session) const;

 private:
  const StoreContext& context_;
};

}  // namespace vellumo
