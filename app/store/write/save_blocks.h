// SaveBlocks: one editor save of a page's blocks.
//
// A save writes the changed blocks (each with its own stamp), deletes and
// tombstones the removed ones, raises the page's edit time, and keeps the
// search index and the links table in step, all in one "blocks" unit of work:
// either everything of a save is committed or nothing is.
#pragma once

#include <QCoroTask>

#include <set>
#include <span>
#include <string>
#include <vector>

#include "model/blocks/block.h"

namespace vellumo {

class HlcSource;
class SqlSession;
class StoreContext;
class UnitOfWork;

struct BlockChanges {
  std::string pageUid;
  std::vector<Block> upserted;  // in editor order
  std::set<std::string> removed;

  bool empty() const { return upserted.empty() && removed.empty(); }
};

class SaveBlocks {
 public:
  // The deepest indent a block keeps; deeper ones are stored at it.
  static constexpr int kMaxDepth = 8;
  static constexpr const char* kLabel = "blocks";

  // Borrows all three, which must outlive this object.
  SaveBlocks(const StoreContext& context, UnitOfWork& unitOfWork, HlcSource& stamps)
      : context_(context), unitOfWork_(unitOfWork), stamps_(stamps) {}
  SaveBlocks(const SaveBlocks&) = delete;
  SaveBlocks& operator=(const SaveBlocks&) = delete;

  // The save inside its "blocks" unit; answers the stored blocks. An empty
  // change opens no transaction. Failures surface as StoreWriteFailure
  // (logged under "blocks") and leave the database as it was.
  QCoro::Task<std::vector<Block>> call(BlockChanges changes);
  // The save on the worker, inside the caller's transaction on `session`.
  std::vector<Block> write(SqlSession& session, const BlockChanges& changes);
  // Saves of several pages, each as write() would make it, in one savepoint
  // and one pass over the search index and the links table; answers the
  // stored blocks in order. A block belongs to one of the saves only.
  std::vector<Block> writeAll(SqlSession& session, std::span<const BlockChanges> saves);

 private:
  const StoreContext& context_;
  UnitOfWork& unitOfWork_;
  HlcSource& stamps_;
};

}  // namespace vellumo
