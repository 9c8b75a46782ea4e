// BlockPrefetch: the records of the files of an export (a page's row and
// blocks, a collection's entries; see WorkspaceExportRecords) read in list
// order on a thread of its own while the export renders and compresses the
// files before them, so that reading and writing overlap. The list is
// asked for one file at a time, so that it need not be held whole. It reads ahead at most
// kAheadPages pages and, past the first page waiting, kAheadBlocks blocks,
// so the memory taken stays that of the largest page and a few hundred
// blocks. Once the reading is that far ahead it waits until the writing
// has taken half of what waits: the two threads hand over in batches, not
// page by page, which on a busy or single core saves a thread switch per
// page. The batches are kept small: the blocks of a few pages are still in
// the core's cache when they are rendered on a single core, where a batch
// of thousands of blocks was out of it again and cost about a tenth more
// time in all.
//
// The records handed out come back through giveBack() once their file is
// written, and their block lists and target lists are filled again with
// later files, entry by entry: the reading then makes no large allocation
// per page, each of which would have the allocator merge every small block
// freed since the one before, and the blocks' and targets' own texts
// (uids, sort keys, titles, names) reuse their storage.
//
// Where the process may run on one core only, the reading is done in
// place instead, inside next(): the two threads would only take turns on
// that core, each turn a thread switch and caches filled again.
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

#include "export/workspace_export_records.h"

namespace vellumo {

class SqlSession;

class BlockPrefetch {
 public:
  static constexpr std::size_t kAheadPages = 8;
  static constexpr std::size_t kAheadBlocks = 512;
  // Records given back and kept for later files, and the most blocks or
  // targets a list kept may have room for: the room of a very long page is
  // given up.
  static constexpr std::size_t kSpareLists = 8;
  static constexpr std::size_t kSpareRoom = 1024;

  // Sets the uid and kind of the next file to read, or answers false at
  // the end of the list; called on the reading thread.
  using NextFile = std::function<bool(ExportFileRecords& file)>;
  // Fills the file's records; WorkspaceExportRecords::read by default.
  using ReadFile = std::function<void(SqlSession& session, ExportFileRecords& file)>;

  enum class Reading {
    ahead,    // on a thread of its own
    inPlace,  // in next(), on the caller's thread
  };
  // Ahead when the process may run on more than one core.
  static Reading readingForThisProcess();

  // Starts reading the files that `nextFile` gives through `session`;
  // `isCancelled` (may be empty, callable from any thread) stops the
  // reading early.
  BlockPrefetch(SqlSession& session, NextFile nextFile, std::function<bool()> isCancelled,
                ReadFile readFile = WorkspaceExportRecords::read, Reading reading = Reading::ahead);
  // Stops the reading and waits for its thread.
  ~BlockPrefetch();
  BlockPrefetch(const BlockPrefetch&) = delete;
  BlockPrefetch& operator=(const BlockPrefetch&) = delete;

  // The records of the next file of the list, which must be `uid`;
  // raises what the reading raised.
  ExportFileRecords next(const std::string& uid);
  // The records next() gave, their file written, for the reading to fill
  // again.
  void giveBack(ExportFileRecords file);

 private:
  void read();
  // Reads the next file of the list into ready_, or answers false at its
  // end; raises what the reading raised.
  bool readOne();
  // Whether the reading is as far ahead as it may go, and whether the
  // writing has taken enough for it to go on; both under the lock.
  bool full() const;
  bool drained() const;

  // The weight of a file read ahead: its blocks, or a table's entries.
  static std::size_t weightOf(const ExportFileRecords& file);

  SqlSession& session_;
  const NextFile nextFile_;
  const ReadFile readFile_;
  const std::function<bool()> isCancelled_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ExportFileRecords> ready_;
  std::vector<ExportFileRecords> spare_;  // records to fill again
  std::size_t readyBlocks_ = 0;
  bool readerWaits_ = false;
  bool writerWaits_ = false;
  bool stopping_ = false;
  bool ended_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last: starts once everything above exists; none when reading in place
};

}  // namespace vellumo
