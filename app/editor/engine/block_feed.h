// BlockFeed: blocks to paste, handed over a part at a time.
//
// A paste lands what its feed has ready on each turn of the event loop, so
// a long text is read into blocks while the blocks read before it land, and
// never exists as blocks all at once.
#pragma once

#include <memory>
#include <vector>

#include "editor/document/block_records.h"

namespace vellumo {

class BlockFeed {
 public:
  virtual ~BlockFeed() = default;
  // The blocks read since the last call, in order; with `wait`, waits until
  // some are read or the feed is done. Empty when none are ready.
  virtual std::vector<BlockSpec> take(bool wait) = 0;
  // Whether every block was taken.
  virtual bool done() const = 0;
  // About how many blocks the feed gives in all (what is kept per block is
  // made room for at once).
  virtual std::size_t sizeHint() const = 0;
};

// Blocks that are all there already.
class ReadyBlockFeed final : public BlockFeed {
 public:
  explicit ReadyBlockFeed(std::vector<BlockSpec> blocks) : blocks_(std::move(blocks)) {}
  std::vector<BlockSpec> take(bool /*wait*/) override {
    taken_ = true;
    return std::move(blocks_);
  }
  bool done() const override { return taken_; }
  std::size_t sizeHint() const override { return blocks_.size(); }

 private:
  std::vector<BlockSpec> blocks_;
  bool taken_ = false;
};

}  // namespace vellumo
