// BulkWriteUpkeep: lets a long run of large write jobs (the records of a
// snapshot, say) hold the database worker only briefly each, so that the
// small jobs queued between them (an editor's save) keep flowing.
//
// The full-text tables merge their indexes' segments while they write
// their pending terms at the commit, in whichever commit crosses a
// threshold, with no bound on the size of the merge (a crisis merge of a
// full level takes seconds on a large index). Held for one job, the merges
// are done after it in short jobs of their own (step), each bounded by a
// number of pages that MergePace keeps to a time budget. (The copy of the
// WAL back into the database file, the other such piece of work, never
// runs on the worker's connection at all: the WalCheckpointer does it
// beside it.)
//
// Nothing about the durability of data changes: the held job commits with
// the connection's synchronous setting; only the merge steps, which move no
// data, commit without waiting for the disk. A merge left undone (the
// program ends first, the power fails) only leaves the index less merged,
// which the next writes take up.
#pragma once

#include <array>
#include <cstdint>

namespace vellumo {

class SqlSession;

class BulkWriteUpkeep {
 public:
  // The most pages of merged index one step writes: about 5 ms of work on
  // an idle machine. On a busy one MergePace makes the steps smaller.
  static constexpr int kMergePages = 64;

  // Begins the hold inside the job's outermost transaction: the full-text
  // tables stop merging. A rollback gives the setting back with the rest.
  explicit BulkWriteUpkeep(SqlSession& session);
  BulkWriteUpkeep(const BulkWriteUpkeep&) = delete;
  BulkWriteUpkeep& operator=(const BulkWriteUpkeep&) = delete;

  // Last in the transaction: writes the pending terms out unmerged and gives
  // the tables their merge setting back, so the commit stores it unchanged.
  void endTransaction();

  // One bounded step of the held-back work, as its own job outside any
  // transaction: about `pages` pages of merging (1 to kMergePages; more
  // when the last term written is long) in the first full-text table that
  // has some to do, and true; false once there is nothing left to merge.
  static bool step(SqlSession& session, int pages = kMergePages);

  // The full-text tables whose merges are held.
  static const std::array<const char*, 2>& fullTextTables();

 private:
  SqlSession& session_;
  std::array<std::int64_t, 2> automerge_{};
};

}  // namespace vellumo
