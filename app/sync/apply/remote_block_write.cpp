/*
 * Turns a checked remote block into a stored row, first saving a local edit's text that the
 * overwrite would lose. The incoming block is built from the row and its payload, then compared
 * with the row stored under the same uid. If they conflict, a callout holding the local runs is
 * inserted and queued before the remote row replaces the local one, because afterwards the old
 * text could no longer be read. Both paths go through one row conversion and report to the same
 * effects, on the caller's session.
 */
#include "sync/apply/remote_block_write.h"

#include <algorithm>
#include <cctype>

#include "log/diagnostic_log.h"
#include "model/blocks/block.h"
#include "model/blocks/inline_content.h"
#include "model/blocks/stable_json.h"
#include "platform/clock.h"
#include "store/search_index/search_index_writer.h"
#include "store/engine/hlc_clock.h"
#include "store/engine/new_id.h"
#include "store/engine/sql_session.h"
#include "store/sort_key/sort_key.h"
#include "store/write/block_store.h"
#include "sync/apply/remote_rows.h"
#include "store/sync/outbox_reader.h"

namespace vellumo {
namespace {

using Json = nlohmann::ordered_json;

// MIN yields one row even when nothing follows, with a null key that copyKey passes on as "no next
// neighbour". The uid test leaves out the block's own old row, which may still sit further down
// the page and is about to be rewritten.
constexpr const char* kNextKey =
    "SELECT MIN(sort_key) AS k FROM blocks WHERE page_uid = ? AND sort_key > ? AND uid <> ?";

// True for empty text too, so an emptied block makes no copy. The unsigned char parameter matters:
// isspace is undefined for the negative values plain char can give for non-ASCII bytes.
bool blankText(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Text and plain both come from the same BlockText, so the stored runs and their plain form cannot
// disagree. localEdit is 1 for a conflict copy, which is a local write, and 0 for a remote
// version.
BlockRow rowOf(const Block& block, const std::optional<std::string>& baseHlc, std::int64_t localEdit) {
  BlockRow row;
  row.uid = block.uid;
  row.pageUid = block.pageUid;
  row.sortKey = block.sortKey;
  row.depth = block.depth;
  row.type = block.type;
  row.text = block.text.toJsonText();
  row.props = stableJsonOfMap(block.props);
  row.plain = InlineContent::toPlainText(block.text);
  row.createdAt = block.createdAt.time_since_epoch().count();
  row.updatedAt = block.updatedAt.time_since_epoch().count();
  row.hlc = block.hlc;
  row.baseHlc = baseHlc;
  row.localEdit = localEdit;
  return row;
}

Block::Time timeOf(std::int64_t ms) { return Block::Time(std::chrono::milliseconds(ms)); }

// Right after the remote block's place, ahead of every block that follows
// it. A remote key that is no valid key cannot have a neighbour: the copy
// then goes after the page's last valid key, so the text is kept anyway.
std::string copyKey(SqlSession& session, const BlockRow& remote) {
  const SqlRows rows = session.select(kNextKey, {remote.pageUid, remote.sortKey, remote.uid});
  const std::optional<std::string> next = rows.empty() ? std::nullopt : rows.front().optionalText("k");
  try {
    return SortKey::between(remote.sortKey, next);
  } catch (const std::exception&) {
    DiagnosticLog::warn("sync", "conflict_copy_sort_key");
  }
  std::optional<std::string> last;
  // Invalid keys are passed over, since one of them as the lower bound could fail again, this time
  // outside the try. With no valid key on the page, last stays empty and between gets no bound on
  // either side.
  for (const Block& block : BlockStore::blocksOfPage(session, remote.pageUid)) {
    if (SortKey::isValid(block.sortKey) && (!last || block.sortKey > *last)) last = block.sortKey;
  }
  return SortKey::between(last, std::nullopt);
}

void insertCopy(SqlSession& session, ApplyEffects& effects, const BlockRow& local, const BlockText& localText,
                const BlockRow& remote, const ConflictCopies& copies, const Clock& clock) {
  const std::int64_t now = clock.nowMs();
  Block copy;
  copy.uid = newId();
  copy.pageUid = remote.pageUid;
  copy.sortKey = copyKey(session, remote);
  copy.depth = static_cast<int>(remote.depth);
  copy.type = RemoteBlockWrite::kCopyType;
  std::vector<InlineRun> runs{TextRun(copies.label(local.updatedAt), {TextMark::bold}), TextRun("\n")};
  runs.insert(runs.end(), localText.runs().begin(), localText.runs().end());
  copy.text = BlockText::normalize(std::move(runs));
  copy.props = Json::object();
  copy.props["icon"] = RemoteBlockWrite::kCopyIcon;
  copy.props["color"] = RemoteBlockWrite::kCopyColor;
  copy.props["conflict"] = Json{{"at", local.updatedAt}, {"type", local.type}};
  copy.createdAt = timeOf(now);
  copy.updatedAt = timeOf(now);
  // The copy is a new write of this device, so it takes its own stamp and has no base stamp.
  copy.hlc = copies.stamps.nextStamp();
  RemoteRows::insert(session, rowOf(copy, std::nullopt, 1));
  RemoteWrites::afterBlocksApplied(session, effects, copy.pageUid, {copy}, {}, now);
  copies.outbox.enqueue(session, "block", copy.uid);
}

}  // namespace

void RemoteBlockWrite::apply(SqlSession& session, ApplyEffects& effects, const BlockRow& remote, const Json& payload,
                             const ConflictCopies* copies, const Clock& clock, bool isNew) {
  Block block;
  block.uid = remote.uid;
  block.pageUid = remote.pageUid;
  block.sortKey = remote.sortKey;
  block.depth = static_cast<int>(remote.depth);
  block.type = remote.type;
  block.text = BlockText::fromJson(payload.at("text"));
  const auto props = payload.find("props");
  if (props != payload.end() && props->is_object()) block.props = *props;
  block.createdAt = timeOf(remote.createdAt);
  block.updatedAt = timeOf(remote.updatedAt);
  block.hlc = remote.hlc;

  const std::optional<BlockRow> local = isNew ? std::nullopt : BlockStore::rowByUid(session, remote.uid);
  // Example: the local edit is stamped B. A remote version based on B already includes it and
  // simply replaces it; one based on A, or with no base, was written without it and goes on to the
  // text comparison.
  if (local && local->localEdit == 1 && remote.baseHlc != std::optional<std::string>(local->hlc) &&
      copies != nullptr) {
    const BlockText localText = BlockText::readStored(local->text).value_or(BlockText{});
    if (localText.toJsonText() != block.text.toJsonText() && !blankText(InlineContent::toPlainText(localText))) {
      insertCopy(session, effects, *local, localText, remote, *copies, clock);
    }
  }
  const bool moved = local && local->pageUid != block.pageUid;
  // Writing localEdit 0 ends the conflict state: the next remote version overwrites this row
  // without a copy unless the block is edited here again.
  RemoteRows::write(session, rowOf(block, remote.baseHlc, 0));
  // A search row keeps the page it was made for: a block that moved gets a
  // new one under its new page.
  if (moved) SearchIndexWriter::removeBlocks(session, {block.uid});
  RemoteWrites::afterBlocksApplied(session, effects, block.pageUid, {block}, {}, remote.updatedAt);
  // The new page was reported above; this tells the old page, known only from the row read before
  // the write, that the block has left it.
  if (moved) effects.removedBlocks[local->pageUid].insert(block.uid);
}

}  // namespace vellumo
