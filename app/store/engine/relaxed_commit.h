// RelaxedCommit: the commits made on a session while it lives do not wait
// for the disk (synchronous NORMAL instead of the connection's FULL or
// EXTRA); the level is given back when it goes.
//
// For writes that can be made again from elsewhere only: the records
// another device sent, applied together with the cursor that says they
// were received, or the merges of a full-text index. In WAL mode such a
// commit is still atomic and survives the program's crash; only a power
// failure within moments of it can take it back, whole, and with it
// everything committed after it that did not wait for the disk either.
// The next commit that waits (any of the user's own saves) makes it
// durable along with itself, since the log is written in order.
#pragma once

#include <cstdint>

namespace vellumo {

class SqlSession;

class RelaxedCommit {
 public:
  explicit RelaxedCommit(SqlSession& session);
  ~RelaxedCommit();
  RelaxedCommit(const RelaxedCommit&) = delete;
  RelaxedCommit& operator=(const RelaxedCommit&) = delete;

 private:
  SqlSession& session_;
  std::int64_t level_ = 0;
  bool relaxed_ = false;
};

}  // namespace vellumo
