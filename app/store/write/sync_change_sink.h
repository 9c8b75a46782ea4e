// SyncChangeSink: what the stores see of the sync engine.
//
// The stores report every synced row they write or delete and take one
// clock stamp per written row; nothing else of the engine is visible here.
#pragma once

#include <string>
#include <vector>

namespace vellumo {

class SqlSession;

class SyncChangeSink {
 public:
  virtual ~SyncChangeSink() = default;
  // Records (entity, uids) in the outbox inside the caller's transaction on
  // `session`, so the entries commit or roll back with the data. An empty
  // list does nothing. Runs on the database worker.
  virtual void enqueue(SqlSession& session, const std::string& entity, const std::vector<std::string>& uids) = 0;
  // The next stamp text; every call answers a stamp greater than all earlier
  // ones, whichever thread calls.
  virtual std::string nextStamp() = 0;
};

// The registered holder of the sink through which repositories and the
// block save take their stamps. Borrows the sink, which must outlive it.
class HlcSource {
 public:
  explicit HlcSource(SyncChangeSink& sink) : sink_(sink) {}
  HlcSource(const HlcSource&) = delete;
  HlcSource& operator=(const HlcSource&) = delete;
  std::string nextStamp() { return sink_.nextStamp(); }

 private:
  SyncChangeSink& sink_;
};

}  // namespace vellumo
