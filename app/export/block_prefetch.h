// BlockPrefetch: the blocks of a list of pages read in list order on a
// thread of its own while the export renders and compresses the pages
// before them, at most a few pages ahead, so that reading and writing
// overlap and the memory taken stays that of a few pages.
//
// The session is the prefetch's alone from construction to destruction.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "editor/block.h"

namespace vellumo {

class SqlSession;

class BlockPrefetch {
 public:
  static constexpr std::size_t kAhead = 4;

  // Starts reading the blocks of `pageUids` through `session`; `isCancelled`
  // (may be empty, callable from any thread) stops the reading early.
  BlockPrefetch(SqlSession& session, std::vector<std::string> pageUids, std::function<bool()> isCancelled);
  // Stops the reading and waits for its thread.
  ~BlockPrefetch();
  BlockPrefetch(const BlockPrefetch&) = delete;
  BlockPrefetch& operator=(const BlockPrefetch&) = delete;

  // The blocks of the next page of the list, which must be `pageUid`;
  // raises what the reading raised.
  std::vector<Block> next(const std::string& pageUid);

 private:
  void read();

  SqlSession& session_;
  const std::vector<std::string> pageUids_;
  const std::function<bool()> isCancelled_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<Block>> ready_;
  std::size_t taken_ = 0;
  bool stopping_ = false;
  bool ended_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace vellumo
