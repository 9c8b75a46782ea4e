// BlockStore: the table-level reads and writes of blocks.
//
// Writes run on the database worker inside the caller's unit of work (the
// session passed in) and report to sync through the store context. Reads
// decode forgivingly: a stored text or props that no longer decode reads as
// the empty text or an empty map (and is logged), so a damaged page opens.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/blocks/block.h"
#include "store/engine/companions.h"
#include "store/engine/row_records.h"

namespace vellumo {

class SqlSession;
class StoreContext;

struct BlockRecords {
  // The row of `block` without base_hlc and local_edit (and without type
  // when the type name is empty).
  static BlocksCompanion toCompanion(const Block& block);
  // The block of a stored row; plain, base_hlc and local_edit are dropped.
  static Block toBlock(BlockRow row);
  // A stored text column: a JSON array of runs; anything else reads as the
  // empty text and is logged.
  static BlockText decodeText(std::string_view stored);
};

class BlockStore {
 public:
  static constexpr const char* kEntity = "block";

  // Borrows `context`, which must outlive this object.
  explicit BlockStore(const StoreContext& context) : context_(context) {}
  BlockStore(const BlockStore&) = delete;
  BlockStore& operator=(const BlockStore&) = delete;

  // Inserts or fully updates each block (list order) with local_edit 1 and
  // base_hlc = baseStamps[uid] when given and not empty, else the stamp
  // stored before this write (null for a new block); then reports them.
  void upsertBlocks(SqlSession& session, const std::vector<Block>& blocks,
                    const std::unordered_map<std::string, std::string>& baseStamps) const;
  // Deletes the rows of `uids`, then tombstones every given uid.
  void deleteBlocks(SqlSession& session, const std::vector<std::string>& uids) const;
  // Sets the page's edit time only: no stamp, no updated time, no report.
  void markPageEdited(SqlSession& session, const std::string& pageUid, Block::Time time) const;

  // By sort key, then uid.
  static std::vector<Block> blocksOfPage(SqlSession& session, const std::string& pageUid);
  // The same into `blocks`, whose blocks are replaced and whose storage is
  // used again: a reader of many pages in a row allocates no list per page.
  static void readBlocksOfPage(SqlSession& session, const std::string& pageUid, std::vector<Block>& blocks);
  // Each uid once, in slices of 500; order within a slice is the engine's.
  static std::vector<Block> blocksByUids(SqlSession& session, const std::vector<std::string>& uids);
  // The texts alone of the same blocks, by uid, decoded as blocksByUids
  // decodes them (a damaged text reads empty and is logged); for readers
  // that need nothing else of a block.
  static std::vector<std::pair<std::string, BlockText>> textsByUids(SqlSession& session,
                                                                    const std::vector<std::string>& uids);
  static std::optional<BlockRow> rowByUid(SqlSession& session, const std::string& uid);

 private:
  const StoreContext& context_;
};

}  // namespace vellumo
