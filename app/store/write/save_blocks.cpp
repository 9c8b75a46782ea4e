/*
 * Turns editor changes into stored blocks and carries them through block rows, page edit times,
 * search index and links. call runs write in a labelled unit of work, and write is writeAll with a
 * single save. writeAll first prepares all copies, then writes them in bulk.
 */
#include "store/write/save_blocks.h"

#include <algorithm>
#include <unordered_map>

#include "platform/clock.h"
#include "store/search_index/search_index_writer.h"
#include "store/write/block_store.h"
#include "store/write/link_index.h"
#include "store/write/store_context.h"
#include "store/write/sync_change_sink.h"
#include "store/write/unit_of_work.h"

namespace vellumo {

QCoro::Task<std::vector<Block>> SaveBlocks::call(BlockChanges changes) {
  if (changes.empty()) co_return std::vector<Block>{};
  // Named arguments and task: GCC 12 mishandles temporaries that live
  // across a suspension.
  std::string label = kLabel;
  // The lambda owns the changes but only points to this object, which must therefore live until
  // the task completes.
  auto body = [this, changes = std::move(changes)](SqlSession& session) { return write(session, changes); };
  auto task = unitOfWork_.runLabelled(std::move(label), std::move(body));
  std::vector<Block> stored = co_await std::move(task);
  co_return stored;
}

std::vector<Block> SaveBlocks::write(SqlSession& session, const BlockChanges& changes) {
  return writeAll(session, std::span(&changes, 1));
}

std::vector<Block> SaveBlocks::writeAll(SqlSession& session, std::span<const BlockChanges> saves) {
  if (std::all_of(saves.begin(), saves.end(), [](const BlockChanges& changes) { return changes.empty(); })) return {};
  return UnitOfWork::nested(session, [&](SqlSession& s) {
    const Block::Time now = context_.clock().now();
    std::vector<Block> stored;
    std::vector<std::string> removed;
    std::unordered_map<std::string, std::string> baseStamps;
    for (const BlockChanges& changes : saves) {
      for (const Block& block : changes.upserted) {
        // The incoming stamp has to be noted before the copy gets a new one. A block without a
        // stamp gets no entry, which leaves upsertBlocks to use the stored stamp.
        if (!block.hlc.empty()) baseStamps[block.uid] = block.hlc;
        Block copy = block;
        // A depth of -1 is stored as 0 and one of 11 as 8.
        copy.depth = std::clamp(block.depth, 0, kMaxDepth);
        copy.updatedAt = now;
        copy.hlc = stamps_.nextStamp();
        stored.push_back(std::move(copy));
      }
      removed.insert(removed.end(), changes.removed.begin(), changes.removed.end());
    }
    const BlockStore blocks(context_);
    blocks.upsertBlocks(s, stored, baseStamps);
    blocks.deleteBlocks(s, removed);
    for (const BlockChanges& changes : saves) {
      if (!changes.empty()) blocks.markPageEdited(s, changes.pageUid, now);
    }
    SearchIndexWriter::indexBlocks(s, stored);
    SearchIndexWriter::removeBlocks(s, removed);
    LinkIndex::replaceForBlocks(s, stored, removed);
    return stored;
  });
}

}  // namespace vellumo
